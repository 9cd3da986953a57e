#include "base/marca_programa.h"

namespace orbe::sistema {

MarcaProgramaAberto::MarcaProgramaAberto() = default;
MarcaProgramaAberto::~MarcaProgramaAberto() = default;

}  // namespace orbe::sistema
