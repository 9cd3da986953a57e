#include "base/temporario_anonimo.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <string>

namespace orbe::sistema {

namespace {

std::error_code erroDoWindows(DWORD codigo) {
    switch (codigo) {
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
        default: return {static_cast<int>(codigo), std::system_category()};
    }
}

}  // namespace

std::filesystem::path pastaTemporariaDoUsuario() {
    wchar_t pasta[MAX_PATH + 2] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, pasta);
    return n > 0 ? std::filesystem::path(std::wstring(pasta, n)) : std::filesystem::path(L".");
}

ArquivoC criarTemporarioAnonimo(std::error_code& erro) {
    erro.clear();
    const std::wstring pasta = pastaTemporariaDoUsuario().native();
    const auto base = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<unsigned long long>(::GetCurrentProcessId()) << 40);
    // Apagado pelo sistema quando o último descritor fecha, também se o processo morrer.
    for (unsigned tentativa = 0; tentativa < 16; ++tentativa) {
        const std::wstring nome = pasta + L".orbe-" + std::to_wstring(base + tentativa) + L".tmp";
        HANDLE h = ::CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD codigo = ::GetLastError();
            if (codigo == ERROR_FILE_EXISTS || codigo == ERROR_ALREADY_EXISTS) continue;
            erro = erroDoWindows(codigo);
            return nullptr;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            erro = std::make_error_code(std::errc::too_many_files_open);
            return nullptr;
        }
        ArquivoC arquivo(::_fdopen(fd, "w+b"));
        if (!arquivo) {
            ::_close(fd);
            erro = std::make_error_code(std::errc::too_many_files_open);
        }
        return arquivo;
    }
    erro = std::make_error_code(std::errc::file_exists);
    return nullptr;
}

}  // namespace orbe::sistema
