#pragma once
// Monta um .xlsx válido (zip sem compressão, CRC certo) a partir das partes XML que o
// alvo tira da entrada: assim as mutações caem no XML, e não nos bytes do deflate.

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

}  // namespace orbe::fuzz
