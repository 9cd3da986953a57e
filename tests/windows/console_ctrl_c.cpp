// Programa de apoio do teste do console (conferir-console-ctrl-c.sh): o console do
// usuário na página 850, ConsoleUtf8 em vigor, e um Ctrl+C de verdade. O tratador deste programa,
// registrado antes, mantém o processo vivo para ele dizer a página depois do sinal. Sem
// brancos na saída: o console do wine num terminal troca cada branco por um movimento do cursor.
#include <windows.h>

#include <cstdio>

#include "base/sistema.h"

namespace {

HANDLE sinalRecebido = nullptr;

BOOL WINAPI anotarSinal(DWORD) {
    ::SetEvent(sinalRecebido);
    return TRUE;
}

}  // namespace

int main() {
    sinalRecebido = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!::SetConsoleOutputCP(850)) {
        std::printf("SemConsole\n");
        return 3;
    }
    ::SetConsoleCtrlHandler(anotarSinal, TRUE);
    const orbe::sistema::ConsoleUtf8 console;
    std::printf("ConsoleUtf8:%u\n", ::GetConsoleOutputCP());
    std::fflush(stdout);
    if (::WaitForSingleObject(sinalRecebido, 60000) != WAIT_OBJECT_0) {
        std::printf("SemSinal\n");
        return 4;
    }
    std::printf("DepoisDoSinal:%u\n", ::GetConsoleOutputCP());
    std::fflush(stdout);
    return 0;
}
