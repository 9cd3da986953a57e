#pragma once
// As partes de um pacote gravado (a planilha marcada) lidas de volta pelo mesmo leitor de zip
// e de XML de sheet/. Só o apoio dos testes alcança esse lado de dentro fora de sheet/ e dos
// seus testes: quem grava confere o que gravou sem um segundo leitor.

#include "sheet/xlsx/xlsx_expat.h"
#include "sheet/zip/zip_leitor.h"
