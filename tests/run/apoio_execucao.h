#pragma once
// Caminho antigo, mantido para os testes que ainda o incluem: o apoio mora em tests/apoio/.

#include "tests/apoio/execucao.h"
