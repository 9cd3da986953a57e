#pragma once
// Monta um .xlsx (ou .xlsb) válido (zip sem compressão, CRC certo) a partir das partes que o
// alvo tira da entrada: assim as mutações caem no XML ou nos registros, e não nos bytes do
// deflate.

#include <string>
#include <string_view>

namespace orbe::fuzz {

struct PartesXlsx {
    std::string_view planilha;   // xl/worksheets/sheet1.xml
    std::string_view textos;     // xl/sharedStrings.xml (vazio: a parte não existe)
    std::string_view estilos;    // xl/styles.xml (vazio: a parte não existe)
};

// Os bytes do pacote, montado na memória (sem temporário nem rename a cada entrada).
// Aborta se a libzip não conseguir montar: é falha do alvo, não do leitor.
std::string montarXlsx(const PartesXlsx& partes);

struct PartesXlsb {
    std::string_view pasta;      // xl/workbook.bin (vazio: uma pasta fixa de duas planilhas)
    std::string_view planilha;   // xl/worksheets/sheet1.bin
    std::string_view textos;     // xl/sharedStrings.bin (vazio: a parte não existe)
    std::string_view estilos;    // xl/styles.bin (vazio: a parte não existe)
};

std::string montarXlsb(const PartesXlsb& partes);

}  // namespace orbe::fuzz
