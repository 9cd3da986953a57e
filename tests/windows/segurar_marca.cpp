// Programa de apoio do teste do instalador: segura a marca da janela aberta (sem --sem-marca) e
// o ARQUIVO aberto sem compartilhar, como o Windows segura o .exe de um programa em execução,
// até ARQUIVO.PARAR aparecer, ou por 120 s.
// Uso: orbe_teste_segurar_marca.exe [--sem-marca] ARQUIVO
#include <windows.h>

#include <optional>
#include <string>

#include "base/marca_programa.h"

int wmain(int argc, wchar_t** argv) {
    const bool comMarca = !(argc > 2 && std::wstring(argv[1]) == L"--sem-marca");
    if (argc < 2) return 2;
    const std::wstring caminho = argv[argc - 1];
    std::optional<orbe::sistema::MarcaProgramaAberto> marca;
    if (comMarca) marca.emplace();
    const HANDLE arquivo = ::CreateFileW(caminho.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (arquivo == INVALID_HANDLE_VALUE) return 3;
    const std::wstring parar = caminho + L".PARAR";
    for (int i = 0; i < 1200 && ::GetFileAttributesW(parar.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(100);
    ::CloseHandle(arquivo);
    return 0;
}
