#include "base/sistema.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    void assumir(int fd) {
        fechar();
        fd_ = fd;
    }
    int soltar() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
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

class CategoriaArquivoEspecial : public std::error_category {
public:
    const char* name() const noexcept override { return "orbe.arquivo_especial"; }
    std::string message(int) const override { return "não é um arquivo comum"; }
};

const CategoriaArquivoEspecial kCategoriaArquivoEspecial;

bool especial(mode_t modo) { return !S_ISREG(modo) && !S_ISDIR(modo); }

// Abre sem esperar e confere no próprio descritor que é um arquivo comum; depois volta ao
// modo que espera (num arquivo comum não faz diferença, mas quem lê não conta com isso).
// O tamanho que o sistema dá ao arquivo vai para `tamanho`.
std::error_code abrirParaLer(const std::filesystem::path& caminho, Descritor& fd, std::uint64_t& tamanho) {
    fd.assumir(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valido()) {
        const std::error_code erro = erroAtual();
        // Um soquete não se abre (ENXIO): é especial como os outros.
        struct stat st {};
        if (::stat(caminho.c_str(), &st) == 0 && especial(st.st_mode)) return erroArquivoEspecial();
        return erro;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return erroAtual();
    if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(st.st_mode)) return erroArquivoEspecial();
    const int modo = ::fcntl(fd.get(), F_GETFL);
    if (modo < 0 || ::fcntl(fd.get(), F_SETFL, modo & ~O_NONBLOCK) != 0) return erroAtual();
    tamanho = static_cast<std::uint64_t>(st.st_size);
    return {};
}

// Os pedaços até o fim; passar de `limite` bytes (o arquivo cresceu durante a leitura) para com erro.
std::error_code lerPedacos(int fd, const std::function<void(std::string_view)>& aoLer, std::uint64_t limite) {
    char bloco[65536];
    std::uint64_t lidos = 0;
    while (true) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return erroAtual();
        }
        lidos += static_cast<std::uint64_t>(n);
        if (lidos > limite) return std::make_error_code(std::errc::file_too_large);
        aoLer(std::string_view(bloco, static_cast<std::size_t>(n)));
    }
}

}  // namespace

std::error_code erroArquivoEspecial() { return {1, kCategoriaArquivoEspecial}; }

std::error_code conferirArquivoComum(const std::filesystem::path& caminho) {
    Descritor fd(-1);
    std::uint64_t tamanho = 0;
    return abrirParaLer(caminho, fd, tamanho);
}

std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida, std::uint64_t limite) {
    saida.clear();
    Descritor fd(-1);
    std::uint64_t tamanho = 0;
    if (const auto erro = abrirParaLer(caminho, fd, tamanho)) return erro;
    if (tamanho > limite) return std::make_error_code(std::errc::file_too_large);
    saida.reserve(static_cast<std::size_t>(tamanho));
    const auto erro = lerPedacos(fd.get(), [&saida](std::string_view pedaco) { saida += pedaco; }, limite);
    if (erro) std::string().swap(saida);
    return erro;
}

std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer, std::uint64_t limite) {
    Descritor fd(-1);
    std::uint64_t tamanho = 0;
    if (const auto erro = abrirParaLer(caminho, fd, tamanho)) return erro;
    if (tamanho > limite) return std::make_error_code(std::errc::file_too_large);
    return lerPedacos(fd.get(), aoLer, limite);
}

ArquivoLeitura::ArquivoLeitura(const std::filesystem::path& caminho) {
    Descritor fd(-1);
    std::uint64_t tamanho = 0;
    erro_ = abrirParaLer(caminho, fd, tamanho);
    if (!erro_) fd_ = fd.soltar();
}

ArquivoLeitura::~ArquivoLeitura() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t ArquivoLeitura::lerEm(std::uint64_t posicao, char* destino, std::size_t n, std::error_code& erro) const {
    std::size_t lidos = 0;
    while (lidos < n) {
        const ssize_t r = ::pread(fd_, destino + lidos, n - lidos, static_cast<off_t>(posicao + lidos));
        if (r == 0) break;
        if (r < 0) {
            if (errno == EINTR) continue;
            erro = erroAtual();
            break;
        }
        lidos += static_cast<std::size_t>(r);
    }
    return lidos;
}

ArquivoAcrescimo::ArquivoAcrescimo(std::filesystem::path caminho) : caminho_(std::move(caminho)) {
    fd_ = ::open(caminho_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) erro_ = erroAtual();
}

ArquivoAcrescimo::~ArquivoAcrescimo() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(caminho_.c_str());
}

std::error_code ArquivoAcrescimo::acrescentar(std::string_view bytes) {
    if (fd_ < 0) return erro_;
    return escreverTudo(fd_, bytes) ? std::error_code{} : erroAtual();
}

std::error_code ArquivoAcrescimo::lerTudo(const std::function<void(std::string_view pedaco)>& aoLer) const {
    if (fd_ < 0) return erro_;
    char bloco[65536];
    for (std::uint64_t posicao = 0;;) {
        const ssize_t n = ::pread(fd_, bloco, sizeof bloco, static_cast<off_t>(posicao));
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return erroAtual();
        }
        posicao += static_cast<std::uint64_t>(n);
        aoLer(std::string_view(bloco, static_cast<std::size_t>(n)));
    }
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
    if (erro == erroArquivoEspecial()) return "não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)";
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

VigiaArquivos::VigiaArquivos(const std::filesystem::path& pasta, std::vector<std::string> nomes)
    : nomes_(std::move(nomes)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    vigiaPasta_ = ::inotify_add_watch(fd_, pasta.c_str(), kEventosVigiados | IN_ONLYDIR);
    confiavel_ = vigiaPasta_ >= 0;
}

VigiaArquivos::~VigiaArquivos() {
    if (fd_ >= 0) ::close(fd_);
}

void VigiaArquivos::vigiar(const std::filesystem::path& arquivo) {
    if (confiavel_) (void)::inotify_add_watch(fd_, arquivo.c_str(), kEventosVigiados);
}

bool VigiaArquivos::nomeVigiado(const char* nome, std::size_t tamanho) const {
    if (nomes_.empty()) return true;
    const std::string_view n(nome, tamanho);
    for (const std::string& vigiado : nomes_)
        if (n == vigiado) return true;
    return false;
}

bool VigiaArquivos::houveMudanca() {
    if (!confiavel_) return true;
    bool mudou = false;
    alignas(inotify_event) char eventos[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, eventos, sizeof eventos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            confiavel_ = false;
            return true;
        }
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event evento;
            std::memcpy(&evento, eventos + pos, sizeof evento);
            const char* nome = eventos + pos + sizeof(inotify_event);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + evento.len);
            // Sem a vigia da pasta, mudanças futuras passariam despercebidas.
            if (evento.wd == vigiaPasta_ && (evento.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                confiavel_ = false;
            }
            // Um evento da pasta sobre outro arquivo não muda o que se vigia.
            const bool outroArquivo = evento.wd == vigiaPasta_ && evento.len > 0 &&
                                      !nomeVigiado(nome, ::strnlen(nome, evento.len));
            if (!outroArquivo) mudou = true;
        }
    }
    return mudou;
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
