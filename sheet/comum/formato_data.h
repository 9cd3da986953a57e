#pragma once
// Quais formatos de número fazem de uma célula numérica uma data (ou hora), e o número
// de série de uma data no sistema de datas da pasta.

#include <string_view>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

// Formatos embutidos de data e hora: 14 a 22 e 45 a 47.
bool formatoEmbutidoEData(int numFmtId);

// Código de formato próprio: é data quando tem d, m, y, h ou s fora de aspas, de colchetes
// e de escapes (\x, _x, *x); "[h]:mm" e afins (tempo decorrido) também contam.
bool codigoFormatoEData(std::string_view codigo);

// O número de série de uma célula de data no sistema de 1900 (o dos valores lidos). No de
// 1904 as datas andam 1462 dias; parte inteira 0 é só hora nos dois sistemas e fica igual.
double serialNoSistema1900(double serial, bool sistema1904);

// O valor de uma célula numérica com formato de data, como o programa de planilhas a mostra.
// Os valores lidos contam os dias desde 30/12/1899 no calendário de verdade; o sistema de
// 1900 das pastas conta também 29/02/1900, dia que não houve: as séries 1 a 59 são as datas
// de 01/01/1900 a 28/02/1900 (um dia depois da contagem desde 30/12/1899) e a série 60 é
// esse dia, que não é data e vira o texto que o programa mostra ("29/02/1900", com a hora
// quando tem). No sistema de 1904 não há esse dia.
ValorCelula valorDeData(double serial, bool sistema1904);

// A volta, para gravar uma data lida numa pasta do sistema de 1900 (a planilha marcada):
// de 01/01/1900 a 28/02/1900 a série da pasta é um dia a menos.
double serialParaPasta1900(double serial);

}  // namespace orbe::planilha
