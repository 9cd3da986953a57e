#pragma once
// Só para base/: as chamadas de cada sistema que a parte comum da camada (sistema_comum.cpp)
// usa. Cada sistema as implementa no seu arquivo.

#include <filesystem>

#include "base/sonda_sistema.h"

namespace orbe::sistema::proprio {

// O arquivo existe e não abre para leitura e escrita, ou outro programa o trava (trava
// consultiva; no Windows, aberto sem partilhar a escrita ou com trava de trecho).
bool presoPorOutro(const std::filesystem::path& caminho, Sonda* sonda);

}  // namespace orbe::sistema::proprio
