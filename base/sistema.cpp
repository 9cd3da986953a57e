#include "base/sistema.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "base/erro.h"

extern char** environ;

namespace orbe::sistema {

namespace {

std::error_code erroAtual() { return {errno, std::generic_category()}; }

// Descritor de arquivo com fechamento garantido.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() { fechar(); }
    int get() const { return fd_; }
    bool valido() const { return fd_ >= 0; }
    // Devolve o erro do close: em alguns sistemas de arquivos é ali que a gravação falha.
    std::error_code fechar() {
        if (fd_ < 0) return {};
        const int r = ::close(fd_);
        fd_ = -1;
        return r == 0 ? std::error_code{} : erroAtual();
    }

private:
    int fd_;
};

bool existe(const std::filesystem::path& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0;
}

// Outro processo tem trava de registro (fcntl) sobre o arquivo?
bool travaDeRegistroDeOutro(int fd) {
    struct flock consulta {};
    consulta.l_type = F_WRLCK;
    consulta.l_whence = SEEK_SET;
    consulta.l_start = 0;
    consulta.l_len = 0;
#ifdef F_OFD_GETLK
    // A consulta por descrição aberta vê também travas do próprio processo em outro descritor.
    if (::fcntl(fd, F_OFD_GETLK, &consulta) == 0) return consulta.l_type != F_UNLCK;
    consulta = {};
    consulta.l_type = F_WRLCK;
    consulta.l_whence = SEEK_SET;
#endif
    if (::fcntl(fd, F_GETLK, &consulta) == 0) return consulta.l_type != F_UNLCK;
    return false;
}

// Trava de arquivo inteiro (flock), que o fcntl não enxerga.
bool travaFlockDeOutro(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool arquivoDeTravaAoLado(const std::filesystem::path& caminho) {
    const auto pasta = caminho.parent_path();
    const auto nome = caminho.filename().string();
    return existe(pasta / (".~lock." + nome + "#")) || existe(pasta / ("~$" + nome));
}

// Hora quebrada (local ou UTC) com os milissegundos do instante.
DataHora dataHoraDeTm(const std::tm& t, long nanossegundos) {
    DataHora dh;
    dh.data = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
    dh.hora = t.tm_hour;
    dh.minuto = t.tm_min;
    // Segundo intercalar (60) fica em 59 para não sair do intervalo válido.
    dh.segundo = t.tm_sec > 59 ? 59 : t.tm_sec;
    dh.milissegundo = static_cast<int>(nanossegundos / 1'000'000);
    return dh;
}

bool escreverTudo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Atributos de criação do processo filho com limpeza garantida.
class AtributosSpawn {
public:
    AtributosSpawn() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
    AtributosSpawn(const AtributosSpawn&) = delete;
    AtributosSpawn& operator=(const AtributosSpawn&) = delete;
    ~AtributosSpawn() {
        if (ok_) ::posix_spawnattr_destroy(&attr_);
    }
    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

}  // namespace

std::filesystem::path pastaDoExecutavel() {
    std::error_code erro;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (erro) throw Erro("Não foi possível localizar a pasta do programa: " + motivoEmPortugues(erro) + ".");
    return exe.parent_path();
}

bool arquivoEmUso(const std::filesystem::path& caminho) {
    // stat segue ligações: uma ligação para nada é um arquivo que não existe.
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return false;
    // O_NONBLOCK: um FIFO ou dispositivo não prende a consulta.
    Descritor fd(::open(caminho.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valido()) return true;
    return travaDeRegistroDeOutro(fd.get()) || travaFlockDeOutro(fd.get()) || arquivoDeTravaAoLado(caminho);
}

DataHora horaGravacaoUtc(const std::filesystem::path& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) {
        throw Erro("Não foi possível obter a hora de gravação de \"" + caminho.string() + "\": " +
                   motivoEmPortugues(erroAtual()) + ".");
    }
    std::tm utc{};
    ::gmtime_r(&st.st_mtim.tv_sec, &utc);
    return dataHoraDeTm(utc, st.st_mtim.tv_nsec);
}

std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return std::nullopt;
    Identidade id;
    id.tamanho = static_cast<std::uintmax_t>(st.st_size);
    id.modificacaoNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    return id;
}

void substituirArquivo(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    if (::rename(origem.c_str(), destino.c_str()) != 0) {
        throw Erro("Não foi possível substituir o arquivo \"" + destino.string() + "\": " +
                   motivoEmPortugues(erroAtual()) + ".");
    }
}

std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho, std::string_view bytes) {
    return gravarNovoSincronizado(caminho, [bytes](const EscreverParte& escrever) { escrever(bytes); });
}

std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho,
                                       const std::function<void(const EscreverParte&)>& produzir) {
    Descritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valido()) return erroAtual();
    std::error_code erro;
    try {
        // Depois da primeira falha as partes seguintes não são gravadas; o erro é o primeiro.
        produzir([&](std::string_view parte) {
            if (!erro && !escreverTudo(fd.get(), parte)) erro = erroAtual();
        });
    } catch (...) {
        fd.fechar();
        ::unlink(caminho.c_str());
        throw;
    }
    if (!erro && ::fsync(fd.get()) != 0) erro = erroAtual();
    if (const auto aoFechar = fd.fechar(); !erro) erro = aoFechar;
    if (erro) ::unlink(caminho.c_str());
    return erro;
}

void sincronizarPasta(const std::filesystem::path& pasta) {
    Descritor fd(::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valido()) ::fsync(fd.get());
}

namespace {

int abrirParaLer(const std::filesystem::path& caminho) {
    return ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

// O tamanho de um arquivo comum aberto (0 para os outros); pasta é erro.
std::error_code conferirLeitura(const Descritor& fd, std::size_t& tamanho) {
    if (!fd.valido()) return erroAtual();
    tamanho = 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
        if (S_ISREG(st.st_mode)) tamanho = static_cast<std::size_t>(st.st_size);
    }
    return {};
}

std::error_code lerPedacos(int fd, const std::function<void(std::string_view)>& aoLer) {
    char bloco[65536];
    while (true) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return erroAtual();
        }
        aoLer(std::string_view(bloco, static_cast<std::size_t>(n)));
    }
}

}  // namespace

std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida) {
    saida.clear();
    Descritor fd(abrirParaLer(caminho));
    std::size_t tamanho = 0;
    if (const auto erro = conferirLeitura(fd, tamanho)) return erro;
    saida.reserve(tamanho);
    const auto erro = lerPedacos(fd.get(), [&saida](std::string_view pedaco) { saida += pedaco; });
    if (erro) saida.clear();
    return erro;
}

std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer) {
    Descritor fd(abrirParaLer(caminho));
    std::size_t tamanho = 0;
    if (const auto erro = conferirLeitura(fd, tamanho)) return erro;
    return lerPedacos(fd.get(), aoLer);
}

std::string motivoEmPortugues(std::error_code erro) {
    using std::errc;
    if (erro == errc::no_such_file_or_directory) return "arquivo ou pasta não encontrado";
    if (erro == errc::permission_denied || erro == errc::operation_not_permitted) return "permissão negada";
    if (erro == errc::is_a_directory) return "o caminho é uma pasta";
    if (erro == errc::not_a_directory) return "parte do caminho não é uma pasta";
    if (erro == errc::no_space_on_device) return "não há espaço no disco";
    if (erro == errc::read_only_file_system) return "o disco só permite leitura";
    if (erro == errc::file_exists) return "o arquivo já existe";
    if (erro == errc::too_many_files_open || erro == errc::too_many_files_open_in_system)
        return "arquivos abertos demais";
    if (erro == errc::filename_too_long) return "nome de arquivo longo demais";
    if (erro == errc::device_or_resource_busy || erro == errc::text_file_busy) return "o arquivo está em uso";
    if (erro == errc::io_error) return "erro de leitura ou gravação no dispositivo";
    if (erro == errc::cross_device_link) return "origem e destino ficam em discos diferentes";
    if (erro == errc::too_many_symbolic_link_levels) return "ligações simbólicas demais no caminho";
    if (erro == errc::file_too_large) return "arquivo grande demais";
    if (erro == errc::directory_not_empty) return "a pasta não está vazia";
    return "erro do sistema número " + std::to_string(erro.value());
}

bool iniciarPrograma(const std::string& programa, const std::filesystem::path& argumento) {
    AtributosSpawn atributos;
    if (!atributos.ok()) return false;
    // O filho nasce com a máscara de sinais vazia, não com a de quem chamou.
    sigset_t vazio;
    sigemptyset(&vazio);
    ::posix_spawnattr_setsigmask(atributos.get(), &vazio);
    ::posix_spawnattr_setflags(atributos.get(), POSIX_SPAWN_SETSIGMASK);

    std::string nomeArgumento = argumento.string();
    std::string nomePrograma = programa;
    std::vector<char*> argv = {nomePrograma.data(), nomeArgumento.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, programa.c_str(), nullptr, atributos.get(), argv.data(), environ) != 0) return false;
    // Sem esperar: uma thread solta recolhe o filho quando ele terminar, sem zumbi e sem
    // mexer no tratamento de SIGCHLD do programa.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Sem thread o filho vira zumbi ao terminar, mas o programa já foi iniciado.
    }
    return true;
}

bool abrirComProgramaDoAmbiente(const std::filesystem::path& caminho) {
    return iniciarPrograma("xdg-open", caminho);
}

namespace {

constexpr std::uint32_t kEventosVigiados = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                           IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

struct VigiaArquivos::Estado {
    int fd = -1;
    int vigiaPasta = -1;
    bool confiavel = false;
    std::vector<std::string> nomes;

    bool nomeVigiado(const char* nome, std::size_t tamanho) const {
        if (nomes.empty()) return true;
        const std::string_view n(nome, tamanho);
        for (const std::string& vigiado : nomes)
            if (n == vigiado) return true;
        return false;
    }
};

VigiaArquivos::VigiaArquivos(const std::filesystem::path& pasta, std::vector<std::string> nomes)
    : estado_(std::make_unique<Estado>()) {
    Estado& e = *estado_;
    e.nomes = std::move(nomes);
    e.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (e.fd < 0) return;
    e.vigiaPasta = ::inotify_add_watch(e.fd, pasta.c_str(), kEventosVigiados | IN_ONLYDIR);
    e.confiavel = e.vigiaPasta >= 0;
}

VigiaArquivos::~VigiaArquivos() {
    if (estado_->fd >= 0) ::close(estado_->fd);
}

void VigiaArquivos::vigiar(const std::filesystem::path& arquivo) {
    if (estado_->confiavel) (void)::inotify_add_watch(estado_->fd, arquivo.c_str(), kEventosVigiados);
}

bool VigiaArquivos::houveMudanca() {
    Estado& e = *estado_;
    if (!e.confiavel) return true;
    bool mudou = false;
    alignas(inotify_event) char eventos[4096];
    for (;;) {
        const ssize_t n = ::read(e.fd, eventos, sizeof eventos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            e.confiavel = false;
            return true;
        }
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event evento;
            std::memcpy(&evento, eventos + pos, sizeof evento);
            const char* nome = eventos + pos + sizeof(inotify_event);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + evento.len);
            // Sem a vigia da pasta, mudanças futuras passariam despercebidas.
            if (evento.wd == e.vigiaPasta && (evento.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                e.confiavel = false;
            }
            // Um evento da pasta sobre outro arquivo não muda o que se vigia.
            const bool outroArquivo = evento.wd == e.vigiaPasta && evento.len > 0 &&
                                      !e.nomeVigiado(nome, ::strnlen(nome, evento.len));
            if (!outroArquivo) mudou = true;
        }
    }
    return mudou;
}

std::filesystem::path caminhoDeUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string utf8DoCaminho(const std::filesystem::path& caminho) { return caminho.native(); }

std::vector<std::string> argumentosDoPrograma(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

ConsoleUtf8::ConsoleUtf8() = default;
ConsoleUtf8::~ConsoleUtf8() = default;

std::filesystem::path pastaDoUsuario() {
    // XDG: um valor relativo é inválido e se ignora.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* casa = std::getenv("HOME");
        if (casa == nullptr || casa[0] != '/') {
            const passwd* usuario = ::getpwuid(::getuid());
            casa = usuario != nullptr ? usuario->pw_dir : nullptr;
        }
        if (casa == nullptr || casa[0] == '\0')
            throw Erro("Não foi possível achar a pasta pessoal do usuário (HOME não está definida).");
        base = std::filesystem::path(casa) / ".local" / "share";
    }
    return base / "orbe-validador";
}

std::FILE* criarArquivoNovo(const std::filesystem::path& caminho, std::error_code& erro) {
    const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        erro = erroAtual();
        return nullptr;
    }
    std::FILE* arquivo = ::fdopen(fd, "w+b");
    if (arquivo == nullptr) {
        erro = erroAtual();
        ::close(fd);
        ::unlink(caminho.c_str());
        return nullptr;
    }
    erro.clear();
    return arquivo;
}

std::error_code erroDaBibliotecaC() { return erroAtual(); }

bool pastaPermiteGravar(const std::filesystem::path& pasta) {
    const auto prova = pasta / (".orbe-prova-gravacao." + std::to_string(::getpid()) + ".tmp");
    Descritor fd(::open(prova.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valido()) return errno == EEXIST;
    fd.fechar();
    ::unlink(prova.c_str());
    return true;
}

}  // namespace orbe::sistema

namespace orbe {

DataHora RelogioDoSistema::agora() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    return sistema::dataHoraDeTm(local, ts.tv_nsec);
}

}  // namespace orbe
