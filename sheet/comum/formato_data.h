#pragma once
// Quais formatos de número fazem de uma célula numérica uma data (ou hora), e o número
// de série de uma data no sistema de datas da pasta.

#include <string_view>

namespace orbe::planilha {

// Formatos embutidos de data e hora: 14 a 22 e 45 a 47.
bool formatoEmbutidoEData(int numFmtId);

// Código de formato próprio: é data quando tem d, m, y, h ou s fora de aspas, de colchetes
// e de escapes (\x, _x, *x); "[h]:mm" e afins (tempo decorrido) também contam.
bool codigoFormatoEData(std::string_view codigo);

// O número de série de uma célula de data no sistema de 1900 (o dos valores lidos). No de
// 1904 as datas andam 1462 dias; parte inteira 0 é só hora nos dois sistemas e fica igual.
double serialNoSistema1900(double serial, bool sistema1904);

}  // namespace orbe::planilha
