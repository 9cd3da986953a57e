#include "base/marca_programa.h"

#include <windows.h>

namespace orbe::sistema {

// Sem o mutex a janela funciona igual: só o instalador deixa de vê-la.
MarcaProgramaAberto::MarcaProgramaAberto() : alca_(::CreateMutexW(nullptr, FALSE, kNomeMarcaJanelaAberta)) {}

MarcaProgramaAberto::~MarcaProgramaAberto() {
    if (alca_) ::CloseHandle(alca_);
}

}  // namespace orbe::sistema
