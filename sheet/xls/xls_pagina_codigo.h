#pragma once
// Os textos de bytes de uma pasta Excel 5.0/95 estão na página de código que o registro
// CODEPAGE nomeia (as do BIFF8 são UTF-16 ou Latin-1 comprimido e não passam por aqui).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbe::planilha {

// Os bytes em UTF-16 pela página `pagina` (367 ASCII, 437, 850, 1250 a 1258, 10000 Mac e as
// outras de um byte); nada quando a página não é de um byte ou o sistema não a conhece
// (as de dois bytes do japonês, chinês e coreano).
std::optional<std::u16string> utf16DaPaginaDeCodigo(std::uint16_t pagina, std::string_view bytes);

// Se utf16DaPaginaDeCodigo lê a página.
bool paginaDeCodigoConhecida(std::uint16_t pagina);

}  // namespace orbe::planilha
