#pragma once
// As falhas da libxlsxwriter em português (os textos dela são em inglês), para as pastas que
// o sistema grava com ela.

#include <xlsxwriter.h>

#include <string>

namespace orbe::planilha {

std::string motivoDaBiblioteca(lxw_error erro);

}  // namespace orbe::planilha
