#pragma once
// Os atributos de valor das células .ods lidos como números de série e números.

#include <optional>
#include <string_view>

namespace orbe::planilha {

// "1E+020", "0.3", "-2.25": sempre com ponto, qualquer que seja o locale do processo.
std::optional<double> numeroOds(std::string_view texto);

// office:date-value: "2020-03-31" ou "2020-03-31T23:59:00[.fff][Z|±hh:mm]" -> série.
std::optional<double> serialDeDataOds(std::string_view texto);

// office:time-value: duração "[-]P[nD]T[nH][nM][n[.fff]S]" -> fração de dia.
std::optional<double> serialDeHoraOds(std::string_view texto);

}  // namespace orbe::planilha
