#include "base/temporario_anonimo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace orbe::sistema {

std::filesystem::path pastaTemporariaDoUsuario() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

ArquivoC criarTemporarioAnonimo(std::error_code& erro) {
    erro.clear();
    const std::string pasta = pastaTemporariaDoUsuario().native();
    int fd = -1;
#ifdef O_TMPFILE
    // Sem nome desde o começo: nem um programa morto no meio deixa o arquivo para trás.
    fd = ::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    const bool semTmpfile = fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
#else
    const bool semTmpfile = true;
#endif
    if (fd < 0 && semTmpfile) {
        std::string modelo = pasta + "/.orbe-XXXXXX";
        fd = ::mkostemp(modelo.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(modelo.c_str());
    }
    if (fd < 0) {
        erro = {errno, std::generic_category()};
        return nullptr;
    }
    ArquivoC arquivo(::fdopen(fd, "w+b"));
    if (!arquivo) {
        erro = {errno, std::generic_category()};
        ::close(fd);
    }
    return arquivo;
}

}  // namespace orbe::sistema
