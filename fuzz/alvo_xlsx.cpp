// A pasta .xlsx inteira vem da entrada (os .xlsm e os .ods entram pelo mesmo
// caminho, pelo conteúdo).

#include <cstddef>
#include <cstdint>

#include "fuzz/exercicio_pasta_trabalho.h"
#include "fuzz/pasta_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::PastaDaEntrada pasta;
    auto arquivo = pasta.gravar("pesquisa.xlsx", dados, tamanho);
    orbe::fuzz::exercitarPastaTrabalho(arquivo, pasta.caminho());
    return 0;
}
