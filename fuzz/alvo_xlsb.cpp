// O leitor .xlsb com os registros vindos da entrada e o pacote montado em volta (zip sem
// compressão): as mutações exercitam os registros da planilha, dos textos compartilhados, dos
// estilos e da pasta. Entrada: 2 bytes de tamanho + sharedStrings.bin, 2 + styles.bin, 2 +
// workbook.bin (vazio: uma pasta fixa) e o resto é a planilha.

#include <cstddef>
#include <cstdint>

#include "fuzz/consumidor_bytes.h"
#include "fuzz/exercicio_pasta_trabalho.h"
#include "fuzz/montagem_xlsx.h"
#include "fuzz/pasta_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::ConsumidorBytes entrada(dados, tamanho);
    orbe::fuzz::PartesXlsb partes;
    partes.textos = entrada.bloco();
    partes.estilos = entrada.bloco();
    partes.pasta = entrada.bloco();
    partes.planilha = entrada.resto();
    orbe::fuzz::PastaDaEntrada pasta;
    auto arquivo = pasta.gravar("pesquisa.xlsb", orbe::fuzz::montarXlsb(partes));
    orbe::fuzz::exercitarPastaTrabalho(arquivo, pasta.caminho());
    return 0;
}
