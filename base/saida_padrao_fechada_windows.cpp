#include "base/saida_padrao_fechada.h"

#include <windows.h>

namespace orbe::sistema {

// No Windows os descritores da biblioteca C não são reaproveitados assim: basta dizer se há saída.
bool protegerSaidaPadrao() {
    const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace orbe::sistema
