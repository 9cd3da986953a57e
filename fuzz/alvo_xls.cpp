// A pasta .xls (arquivo composto OLE2 com BIFF8 ou BIFF5) inteira vem da entrada.

#include <cstddef>
#include <cstdint>

#include "fuzz/exercicio_pasta_trabalho.h"
#include "fuzz/pasta_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::PastaDaEntrada pasta;
    auto arquivo = pasta.gravar("pesquisa.xls", dados, tamanho);
    orbe::fuzz::exercitarPastaTrabalho(arquivo, pasta.caminho());
    return 0;
}
