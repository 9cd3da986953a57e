#pragma once
// Quais formatos de número fazem de uma célula numérica uma data (ou hora).

#include <string_view>

namespace orbe::planilha {

// Formatos embutidos de data e hora: 14 a 22 e 45 a 47.
bool formatoEmbutidoEData(int numFmtId);

// Código de formato próprio: é data quando tem d, m, y, h ou s fora de aspas, de colchetes
// e de escapes (\x, _x, *x); "[h]:mm" e afins (tempo decorrido) também contam.
bool codigoFormatoEData(std::string_view codigo);

}  // namespace orbe::planilha
