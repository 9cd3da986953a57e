#include "base/saida_padrao_fechada.h"

#include <fcntl.h>
#include <unistd.h>

namespace orbe::sistema {

bool protegerSaidaPadrao() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1) return true;
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd >= 0 && fd != STDOUT_FILENO) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    return false;
}

}  // namespace orbe::sistema
