#include "montagens_proprias.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "processo_filho.h"

namespace orbe::teste {

namespace {

[[noreturn]] void falhou(const std::string& oQue) {
    throw std::runtime_error(oQue + ": " + std::strerror(errno));
}

}  // namespace

void criarMontagensProprias() {
    if (::unshare(CLONE_NEWNS) != 0) falhou("unshare(CLONE_NEWNS)");
    // Sem isto as montagens do filho se propagariam para a máquina.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) falhou("mount --make-rprivate /");
}

void montarSomenteLeitura(const std::filesystem::path& alvo) {
    if (::mount(alvo.c_str(), alvo.c_str(), nullptr, MS_BIND, nullptr) != 0) falhou("mount --bind " + alvo.string());
    if (::mount(nullptr, alvo.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        falhou("mount -o remount,ro " + alvo.string());
}

void montarTmpfs(const std::filesystem::path& pasta, std::size_t bytes) {
    std::string opcoes = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", pasta.c_str(), "tmpfs", 0, opcoes.c_str()) != 0) falhou("mount -t tmpfs " + pasta.string());
}

void encherDisco(const std::filesystem::path& pasta, std::size_t deixarLivres) {
    struct statvfs vfs {};
    if (::statvfs(pasta.c_str(), &vfs) != 0) falhou("statvfs");
    std::size_t livres = static_cast<std::size_t>(vfs.f_bavail) * vfs.f_bsize;
    if (livres <= deixarLivres) return;
    int fd = ::open((pasta / "enchimento").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) falhou("open enchimento");
    std::vector<char> bloco(4096, 'x');
    std::size_t falta = livres - deixarLivres;
    while (falta > 0) {
        std::size_t n = falta < bloco.size() ? falta : bloco.size();
        ssize_t escritos = ::write(fd, bloco.data(), n);
        if (escritos <= 0) break;
        falta -= static_cast<std::size_t>(escritos);
    }
    ::close(fd);
}

bool montagensPropriasDisponiveis(std::string& motivo) {
    LimitesFilho limites;
    limites.segundosCpu = 5;
    ResultadoFilho r = rodarTarefa(
        [] {
            criarMontagensProprias();
            char modelo[] = "/tmp/orbe-montagem-XXXXXX";
            if (::mkdtemp(modelo) == nullptr) falhou("mkdtemp");
            std::filesystem::path pasta(modelo);
            montarTmpfs(pasta, 64 * 1024);
            ::umount(pasta.c_str());
            montarSomenteLeitura(pasta);
            ::umount(pasta.c_str());
            std::filesystem::remove(pasta);
            return std::string("ok");
        },
        limites);
    motivo = r.relato;
    return r.saiuNormalmente && r.codigoSaida == 0 && r.relato == "ok";
}

}  // namespace orbe::teste
