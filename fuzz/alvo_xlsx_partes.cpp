// O leitor .xlsx com o XML vindo da entrada e o pacote montado em volta (zip sem
// compressão): as mutações exercitam o tokenizador da planilha, os textos compartilhados e
// os estilos. Entrada: 2 bytes de tamanho + sharedStrings.xml, 2 bytes + styles.xml, e o
// resto é a planilha.

#include <cstddef>
#include <cstdint>

#include "fuzz/consumidor_bytes.h"
#include "fuzz/exercicio_pasta_trabalho.h"
#include "fuzz/montagem_xlsx.h"
#include "fuzz/pasta_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::ConsumidorBytes entrada(dados, tamanho);
    orbe::fuzz::PartesXlsx partes;
    partes.textos = entrada.bloco();
    partes.estilos = entrada.bloco();
    partes.planilha = entrada.resto();
    orbe::fuzz::PastaDaEntrada pasta;
    auto arquivo = pasta.gravar("pesquisa.xlsx", orbe::fuzz::montarXlsx(partes));
    orbe::fuzz::exercitarPastaTrabalho(arquivo, pasta.caminho());
    return 0;
}
