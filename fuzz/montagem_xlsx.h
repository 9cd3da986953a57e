#pragma once
// Monta um .xlsx válido (zip sem compressão, CRC certo) a partir das partes XML que o
// alvo tira da entrada: assim as mutações caem no XML, e não nos bytes do deflate.

#include <filesystem>
#include <string_view>

namespace orbe::fuzz {

struct PartesXlsx {
    std::string_view planilha;   // xl/worksheets/sheet1.xml
    std::string_view textos;     // xl/sharedStrings.xml (vazio: a parte não existe)
    std::string_view estilos;    // xl/styles.xml (vazio: a parte não existe)
};

// Aborta se a libzip não conseguir gravar: é falha do alvo, não do leitor.
void montarXlsx(const std::filesystem::path& destino, const PartesXlsx& partes);

}  // namespace orbe::fuzz
