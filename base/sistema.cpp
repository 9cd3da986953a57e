#include "base/sistema.h"
#include "base/saida_padrao_fechada.h"
#include "base/temporario_anonimo.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sched.h>
#include <sys/resource.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "base/erro.h"
#include "base/sistema_proprio.h"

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
    Descritor(Descritor&& outro) noexcept : fd_(outro.soltar()) {}
    Descritor& operator=(Descritor&& outro) noexcept {
        if (this != &outro) {
            fechar();
            fd_ = outro.soltar();
        }
        return *this;
    }
    ~Descritor() { fechar(); }
    // Entrega o descritor a outro dono, sem fechá-lo.
    int soltar() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int get() const { return fd_; }
    bool valido() const { return fd_ >= 0; }
    void assumir(int fd) {
        fechar();
        fd_ = fd;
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

// Percorre as linhas de um arquivo do sistema (os de /proc dizem tamanho 0); aoLer devolve
// verdadeiro para parar. Falso se o arquivo não se lê.
bool percorrerLinhas(const char* caminho, const std::function<bool(std::string_view linha)>& aoLer) {
    Descritor fd(::open(caminho, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valido()) return false;
    std::string resto;
    char bloco[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        resto.append(bloco, static_cast<std::size_t>(n));
        std::size_t inicio = 0;
        for (std::size_t fim; (fim = resto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
            if (aoLer(std::string_view(resto).substr(inicio, fim - inicio))) return true;
        resto.erase(0, inicio);
    }
    if (!resto.empty()) aoLer(resto);
    return true;
}

// Trava flock de qualquer processo ou descritor sobre o arquivo aberto, procurada na tabela de
// travas do sistema. Tentar a trava seria segurá-la por um instante, e duas consultas
// simultâneas se acusariam uma à outra. Vazio se a tabela não se lê.
std::optional<bool> travaFlockNaTabela(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    // O arquivo como a tabela o escreve: dispositivo "maior:menor" em hexadecimal e o inode.
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%ju", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<std::uintmax_t>(st.st_ino));
    bool achou = false;
    const bool lida = percorrerLinhas("/proc/locks", [&](std::string_view linha) {
        // "1: FLOCK  ADVISORY  WRITE 1937 fe:00:10953139 0 EOF"; quem só espera a trava vem
        // com "->" no lugar do tipo e não conta.
        std::array<std::string_view, 6> campos;
        std::size_t n = 0;
        for (std::size_t i = 0; n < campos.size() && i < linha.size();) {
            if (linha[i] == ' ' || linha[i] == '\t') {
                ++i;
                continue;
            }
            const std::size_t fim = std::min(linha.find_first_of(" \t", i), linha.size());
            campos[n++] = linha.substr(i, fim - i);
            i = fim;
        }
        achou = n == campos.size() && campos[1] == "FLOCK" && campos[5] == id;
        return achou;
    });
    if (!lida) return std::nullopt;
    return achou;
}

// Trava de arquivo inteiro (flock), que o fcntl não enxerga.
bool travaFlockDeOutro(int fd) {
    if (const auto naTabela = travaFlockNaTabela(fd)) return *naTabela;
    // Sem a tabela, só tentando a trava (que uma consulta simultânea chega a ver).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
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

bool proprio::presoPorOutro(const std::filesystem::path& caminho, Sonda* sonda) {
    if (sondar(sonda, Operacao::abrir, caminho)) return true;
    // O_NONBLOCK: um FIFO ou dispositivo não prende a consulta.
    Descritor fd(::open(caminho.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    return !fd.valido() || travaDeRegistroDeOutro(fd.get()) || travaFlockDeOutro(fd.get());
}

DataHora horaGravacaoUtc(const std::filesystem::path& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) {
        throw Erro("Não foi possível obter a hora de gravação de \"" + caminhoParaMensagem(caminho) + "\": " +
                   motivoEmPortugues(erroAtual()) + ".");
    }
    std::tm utc{};
    ::gmtime_r(&st.st_mtim.tv_sec, &utc);
    return dataHoraDeTm(utc, st.st_mtim.tv_nsec);
}

namespace {

Identidade identidadeDe(const struct stat& st) {
    Identidade id;
    id.tamanho = static_cast<std::uintmax_t>(st.st_size);
    id.modificacaoNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.dispositivo = static_cast<std::uint64_t>(st.st_dev);
    return id;
}

bool mesmoArquivo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// O nome ainda leva ao arquivo aberto? (Outro processo pode tê-lo apagado ou trocado.)
bool nomeLevaAoAberto(int fd, const std::filesystem::path& caminho) {
    struct stat aberto {}, nome {};
    return ::fstat(fd, &aberto) == 0 && ::lstat(caminho.c_str(), &nome) == 0 && mesmoArquivo(aberto, nome);
}

// O tipo de um caminho que não é arquivo comum, como motivo de recusa.
std::error_code recusaPeloTipo(mode_t modo) {
    if (S_ISREG(modo)) return {};
    if (S_ISDIR(modo)) return std::make_error_code(std::errc::is_a_directory);
    if (S_ISSOCK(modo)) return FalhaArquivo::soquete;
    if (S_ISFIFO(modo)) return FalhaArquivo::canal;
    return FalhaArquivo::dispositivo;
}

std::error_code sincronizarPasta(const std::filesystem::path& pasta) {
    Descritor fd(::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valido() || ::fsync(fd.get()) != 0) return erroAtual();
    return {};
}

std::filesystem::path pastaDe(const std::filesystem::path& caminho) {
    return caminho.parent_path().empty() ? std::filesystem::path(".") : caminho.parent_path();
}

// flock com nova tentativa quando um sinal interrompe.
int travarFlock(int fd, int operacao) {
    int r;
    do r = ::flock(fd, operacao);
    while (r != 0 && errno == EINTR);
    return r;
}

}  // namespace

std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho, Sonda* sonda) {
    struct stat st {};
    if (sondar(sonda, Operacao::consultar, caminho) || ::stat(caminho.c_str(), &st) != 0) return std::nullopt;
    return identidadeDe(st);
}

TipoCaminho tipoDoCaminho(const std::filesystem::path& caminho, std::error_code& erro, bool seguirLigacoes) {
    erro.clear();
    struct stat st {};
    const int r = seguirLigacoes ? ::stat(caminho.c_str(), &st) : ::lstat(caminho.c_str(), &st);
    if (r != 0) {
        if (errno != ENOENT && errno != ENOTDIR) erro = erroAtual();
        return TipoCaminho::Nenhum;
    }
    if (S_ISREG(st.st_mode)) return TipoCaminho::Arquivo;
    if (S_ISDIR(st.st_mode)) return TipoCaminho::Pasta;
    if (S_ISLNK(st.st_mode)) return TipoCaminho::Ligacao;
    return TipoCaminho::Outro;
}

std::error_code listarPasta(const std::filesystem::path& pasta, std::vector<std::filesystem::path>& itens,
                            Sonda* sonda) {
    itens.clear();
    if (const auto falha = sondar(sonda, Operacao::listar, pasta)) return falha;
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (d == nullptr) return erroAtual();
    const std::unique_ptr<DIR, int (*)(DIR*)> fechar(d, ::closedir);
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (e == nullptr) return errno == 0 ? std::error_code{} : erroAtual();
        const std::string_view nome(e->d_name);
        if (nome == "." || nome == "..") continue;
        itens.push_back(pasta / std::filesystem::path(std::string(nome)));
    }
}

std::error_code criarPastas(const std::filesystem::path& pasta) {
    if (pasta.empty() || tipoDoCaminho(pasta) == TipoCaminho::Pasta) return {};
    const auto acima = pasta.parent_path();
    if (acima != pasta && !acima.empty())
        if (const auto erro = criarPastas(acima)) return erro;
    if (::mkdir(pasta.c_str(), 0777) == 0 || (errno == EEXIST && tipoDoCaminho(pasta) == TipoCaminho::Pasta)) return {};
    return erroAtual();
}

std::error_code apagarArquivo(const std::filesystem::path& caminho, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::apagar, caminho)) return falha;
    if (::unlink(caminho.c_str()) == 0 || errno == ENOENT) return {};
    return erroAtual();
}

std::filesystem::path caminhoAbsoluto(const std::filesystem::path& caminho) {
    if (caminho.is_absolute()) return caminho.lexically_normal();
    std::string atual(256, '\0');
    while (::getcwd(atual.data(), atual.size()) == nullptr) {
        if (errno != ERANGE) return caminho;
        atual.resize(atual.size() * 2);
    }
    atual.resize(std::strlen(atual.c_str()));
    return (std::filesystem::path(atual) / caminho).lexically_normal();
}

std::filesystem::path pastaTemporariaDoSistema() {
    for (const char* variavel : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        const char* valor = std::getenv(variavel);
        if (valor != nullptr && valor[0] != '\0' && tipoDoCaminho(valor) == TipoCaminho::Pasta) return valor;
    }
    return tipoDoCaminho("/tmp") == TipoCaminho::Pasta ? std::filesystem::path("/tmp") : std::filesystem::path();
}

// ---- ArquivoLeitura ----

struct ArquivoLeitura::Estado {
    Descritor fd;
    std::filesystem::path caminho;  // para a sonda
};

ArquivoLeitura::ArquivoLeitura(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda)
    : sonda_(sonda) {
    erro.clear();
    if ((erro = sondar(sonda_, Operacao::abrir, caminho))) return;
    Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valido()) {
        erro = erroAtual();
        // Um soquete não abre (ENXIO): o motivo é o tipo, não o erro da abertura.
        struct stat st {};
        if (::stat(caminho.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) erro = recusaPeloTipo(st.st_mode);
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        erro = erroAtual();
        return;
    }
    if ((erro = recusaPeloTipo(st.st_mode))) return;
    estado_ = std::make_unique<Estado>(Estado{Descritor(fd.soltar()), sonda_ ? caminho : std::filesystem::path()});
}

ArquivoLeitura::~ArquivoLeitura() = default;
ArquivoLeitura::ArquivoLeitura(ArquivoLeitura&&) noexcept = default;
ArquivoLeitura& ArquivoLeitura::operator=(ArquivoLeitura&&) noexcept = default;

std::error_code ArquivoLeitura::identidade(Identidade& saida) const {
    if (!estado_) return std::make_error_code(std::errc::bad_file_descriptor);
    if (const auto falha = sondar(sonda_, Operacao::consultar, estado_->caminho)) return falha;
    struct stat st {};
    if (::fstat(estado_->fd.get(), &st) != 0) return erroAtual();
    saida = identidadeDe(st);
    return {};
}

std::error_code ArquivoLeitura::tamanho(std::uint64_t& saida) const {
    if (!estado_) return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat st {};
    if (::fstat(estado_->fd.get(), &st) != 0) return erroAtual();
    saida = static_cast<std::uint64_t>(st.st_size);
    return {};
}

// ---- Gravação por substituição ----

std::error_code conferirDestino(const std::filesystem::path& destino, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::consultar, destino)) return falha;
    struct stat st {};
    if (::stat(destino.c_str(), &st) == 0) {
        if (const auto tipo = recusaPeloTipo(st.st_mode)) return tipo;
        if (::faccessat(AT_FDCWD, destino.c_str(), W_OK, AT_EACCESS) != 0) {
            if (errno == EACCES) return FalhaArquivo::somenteLeitura;
            if (errno == EPERM) return FalhaArquivo::protegido;  // atributo imutável
            return erroAtual();
        }
        // O superusuário passa pelas permissões, mas um arquivo sem bit de escrita nenhum foi
        // marcado só para leitura por alguém: substituí-lo desfaria isso.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FalhaArquivo::somenteLeitura;
    } else if (errno != ENOENT) {
        return erroAtual();
    }
    const auto pasta = pastaDe(destino);
    if (::faccessat(AT_FDCWD, pasta.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno == EACCES ? std::error_code(FalhaArquivo::pastaSemGravacao) : erroAtual();
    return {};
}

struct ArquivoTemporario::Estado {
    Descritor fd;
    std::filesystem::path caminho;
    bool entregue = false;
};

std::error_code criarArquivoVazio(const std::filesystem::path& caminho, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::criar, caminho)) return falha;
    Descritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    return fd.valido() ? std::error_code{} : erroAtual();
}

ArquivoTemporario::ArquivoTemporario(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda)
    : sonda_(sonda) {
    erro.clear();
    if ((erro = sondar(sonda_, Operacao::criar, caminho))) return;
    Descritor fd(::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valido()) {
        erro = erroAtual();
        return;
    }
    // A trava diz à limpeza de outro processo que este temporário está vivo. Ela só pode
    // ter chegado entre a criação e a trava; se apagou o arquivo, o nome não é mais nosso.
    if (travarFlock(fd.get(), LOCK_EX) != 0) {
        erro = erroAtual();
        ::unlink(caminho.c_str());
        return;
    }
    if (!nomeLevaAoAberto(fd.get(), caminho)) {
        erro = std::make_error_code(std::errc::file_exists);
        return;
    }
    estado_ = std::make_unique<Estado>(Estado{Descritor(fd.soltar()), caminho, false});
}

namespace {

// O temporário não entregue sai pelo nome, que só ele usa.
void descartar(const std::filesystem::path& caminho, Sonda* sonda) {
    if (!sondar(sonda, Operacao::apagar, caminho)) ::unlink(caminho.c_str());
}

}  // namespace

ArquivoTemporario::~ArquivoTemporario() {
    if (estado_ && !estado_->entregue) descartar(estado_->caminho, sonda_);
}

ArquivoTemporario::ArquivoTemporario(ArquivoTemporario&&) noexcept = default;
ArquivoTemporario& ArquivoTemporario::operator=(ArquivoTemporario&& outro) noexcept {
    if (this != &outro) {
        if (estado_ && !estado_->entregue) descartar(estado_->caminho, sonda_);
        estado_ = std::move(outro.estado_);
        sonda_ = outro.sonda_;
    }
    return *this;
}

const std::filesystem::path& ArquivoTemporario::caminho() const {
    static const std::filesystem::path nenhum;
    return estado_ ? estado_->caminho : nenhum;
}

std::error_code ArquivoTemporario::escrever(std::string_view bytes) {
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    return pelaSonda(sonda_, Operacao::escrever, estado_->caminho, [&] {
        return escreverTudo(estado_->fd.get(), bytes) ? std::error_code{} : erroAtual();
    });
}

std::error_code ArquivoTemporario::ler(std::uint64_t posicao, char* destino, std::size_t tamanho,
                                       std::size_t& lidos) {
    lidos = 0;
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    while (lidos < tamanho) {
        const ssize_t n = ::pread(estado_->fd.get(), destino + lidos, tamanho - lidos,
                                  static_cast<off_t>(posicao + lidos));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return erroAtual();
        }
        lidos += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code ArquivoTemporario::mostrar() { return {}; }

std::error_code ArquivoTemporario::substituir(const std::filesystem::path& destino) {
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    const int fd = estado_->fd.get();
    // Um destino já existente conserva as suas permissões.
    struct stat atual {};
    if (::stat(destino.c_str(), &atual) == 0 && S_ISREG(atual.st_mode)) ::fchmod(fd, atual.st_mode & 07777);
    if (const auto erro = pelaSonda(sonda_, Operacao::forcar, estado_->caminho,
                                    [&] { return ::fsync(fd) == 0 ? std::error_code{} : erroAtual(); }))
        return erro;
    // O rename é pelo nome: se outro trocou o temporário (por uma ligação simbólica, digamos),
    // levaria ao destino o que não foi gravado aqui.
    if (!nomeLevaAoAberto(fd, estado_->caminho)) return FalhaArquivo::temporarioTrocado;
    if (const auto erro = pelaSonda(sonda_, Operacao::renomear, destino, [&] {
            return ::rename(estado_->caminho.c_str(), destino.c_str()) == 0 ? std::error_code{} : erroAtual();
        }))
        return erro;
    estado_->entregue = true;
    if (!nomeLevaAoAberto(fd, destino)) return FalhaArquivo::temporarioTrocado;
    // O erro do close já não desfaz nada: os bytes foram forçados ao disco antes do rename.
    estado_->fd.fechar();
    // Sem isto uma queda de energia logo após o rename pode trazer de volta o arquivo antigo.
    // O destino já é o novo: uma falha aqui não tem o que desfazer.
    const auto pasta = pastaDe(destino);
    (void)pelaSonda(sonda_, Operacao::sincronizarPasta, pasta, [&] { return sincronizarPasta(pasta); });
    return {};
}

bool removerTemporarioAbandonado(const std::filesystem::path& caminho) {
    Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valido()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Quem grava segura a trava até o fim: conseguir tomá-la quer dizer que ninguém mais grava.
    if (travarFlock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return nomeLevaAoAberto(fd.get(), caminho) && ::unlink(caminho.c_str()) == 0;
}

// ---- TravaExclusiva ----

struct TravaExclusiva::Estado {
    Descritor fd;
    std::filesystem::path caminho;
};

TravaExclusiva::TravaExclusiva(const std::filesystem::path& arquivo, std::error_code& erro, Sonda* sonda) {
    erro.clear();
    if ((erro = sondar(sonda, Operacao::criar, arquivo)) || (erro = sondar(sonda, Operacao::travar, arquivo))) return;
    // Quem solta apaga o arquivo: a trava tomada num arquivo já apagado não vale, e a tentativa
    // recomeça com o arquivo que estiver no nome.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        Descritor fd(::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666));
        if (!fd.valido()) {
            erro = erroAtual();
            return;
        }
        // A limpeza de outro processo segura a trava de um arquivo abandonado por um instante:
        // umas poucas tentativas curtas a distinguem de uma execução viva, que a segura até o fim.
        for (int tentativaTrava = 0; travarFlock(fd.get(), LOCK_EX | LOCK_NB) != 0; ++tentativaTrava) {
            if (errno != EWOULDBLOCK || tentativaTrava == 4) {
                erro = errno == EWOULDBLOCK ? std::error_code(FalhaArquivo::travado) : erroAtual();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if ((erro = sondar(sonda, Operacao::consultar, arquivo))) return;
        if (nomeLevaAoAberto(fd.get(), arquivo)) {
            estado_ = std::make_unique<Estado>(Estado{Descritor(fd.soltar()), arquivo});
            return;
        }
    }
    erro = FalhaArquivo::travado;
}

TravaExclusiva::~TravaExclusiva() {
    if (!estado_) return;
    // Apaga antes de soltar, e só se o nome ainda é o deste arquivo.
    if (nomeLevaAoAberto(estado_->fd.get(), estado_->caminho)) ::unlink(estado_->caminho.c_str());
}

TravaExclusiva::TravaExclusiva(TravaExclusiva&&) noexcept = default;
TravaExclusiva& TravaExclusiva::operator=(TravaExclusiva&& outra) noexcept {
    if (this != &outra) {
        TravaExclusiva soltar(std::move(*this));
        estado_ = std::move(outra.estado_);
    }
    return *this;
}

std::size_t ArquivoLeitura::lerEm(std::uint64_t posicao, char* destino, std::size_t n, std::error_code& erro) const {
    std::size_t lidos = 0;
    if (!estado_) {
        erro = std::make_error_code(std::errc::bad_file_descriptor);
        return 0;
    }
    if ((erro = sondar(sonda_, Operacao::ler, estado_->caminho))) return 0;
    while (lidos < n) {
        const ssize_t r = ::pread(estado_->fd.get(), destino + lidos, n - lidos, static_cast<off_t>(posicao + lidos));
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


bool iniciarPrograma(const std::string& programa, const std::filesystem::path& argumento) {
    AtributosSpawn atributos;
    if (!atributos.ok()) return false;
    // O filho nasce com a máscara de sinais vazia, não com a de quem chamou.
    sigset_t vazio;
    sigemptyset(&vazio);
    ::posix_spawnattr_setsigmask(atributos.get(), &vazio);
    ::posix_spawnattr_setflags(atributos.get(), POSIX_SPAWN_SETSIGMASK);

    std::string nomeArgumento = argumento.native();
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

    ~Estado() {
        if (fd >= 0) ::close(fd);
    }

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
    estado_->nomes = std::move(nomes);
    estado_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (estado_->fd < 0) return;
    estado_->vigiaPasta = ::inotify_add_watch(estado_->fd, pasta.c_str(), kEventosVigiados | IN_ONLYDIR);
    estado_->confiavel = estado_->vigiaPasta >= 0;
}

VigiaArquivos::~VigiaArquivos() = default;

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

bool pastaPermiteGravar(const std::filesystem::path& pasta) {
    const auto prova = pasta / (".orbe-prova-gravacao." + std::to_string(::getpid()) + ".tmp");
    Descritor fd(::open(prova.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valido()) return errno == EEXIST;
    fd.fechar();
    ::unlink(prova.c_str());
    return true;
}

bool enderecosLimitados() {
    rlimit limite{};
    return ::getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY;
}

int processadoresDisponiveis() {
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (::sched_getaffinity(0, sizeof conjunto, &conjunto) != 0) return 0;
    return CPU_COUNT(&conjunto);
}

// ---- Temporários sem nome e a saída padrão fechada ----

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

namespace {

std::error_code erroOuEio() { return {errno ? errno : EIO, std::generic_category()}; }

// Tudo de `dados` na saída padrão, com as escritas parciais e as interrupções.
std::error_code escreverTudoNaSaida(const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, dados, tamanho);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return std::make_error_code(std::errc::io_error);
        if (n < 0) return erroOuEio();
        dados += n;
        tamanho -= static_cast<std::size_t>(n);
    }
    return {};
}

#ifdef __linux__
// Uma cópia do núcleo enquanto ela anda; falso quando parou antes do fim (a saída é de um tipo
// que ela não aceita, como um arquivo em O_APPEND, ou um erro): o resto segue pelo caminho
// seguinte, que dá o erro de novo, agora de um lado só.
template <typename Copia>
bool copiarPeloNucleo(off_t& posicao, off_t fim, Copia&& copia) {
    while (posicao < fim) {
        const ssize_t n = copia(posicao, static_cast<std::size_t>(fim - posicao));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
    }
    return true;
}
#endif

}  // namespace

std::error_code copiarTemporarioParaSaidaPadrao(std::FILE* temporario, std::uint64_t inicio, bool& naLeitura) {
    naLeitura = true;
    if (std::fflush(temporario) != 0) return erroOuEio();
    const int origem = ::fileno(temporario);
    struct stat dados {};
    if (::fstat(origem, &dados) != 0) return erroOuEio();
    off_t posicao = static_cast<off_t>(inicio);
    const off_t fim = dados.st_size;
#ifdef __linux__
    if (copiarPeloNucleo(posicao, fim, [&](off_t& p, std::size_t n) {
            return ::copy_file_range(origem, &p, STDOUT_FILENO, nullptr, n, 0);
        }))
        return {};
    if (copiarPeloNucleo(posicao, fim, [&](off_t& p, std::size_t n) { return ::sendfile(STDOUT_FILENO, origem, &p, n); }))
        return {};
#endif
    std::vector<char> bloco(1 << 20);
    while (posicao < fim) {
        const ssize_t lidos = ::pread(origem, bloco.data(), bloco.size(), posicao);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos <= 0) {
            naLeitura = true;
            return lidos == 0 ? std::make_error_code(std::errc::io_error) : erroOuEio();
        }
        if (const std::error_code erro = escreverTudoNaSaida(bloco.data(), static_cast<std::size_t>(lidos))) {
            naLeitura = false;
            return erro;
        }
        posicao += lidos;
    }
    return {};
}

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

namespace orbe {

DataHora RelogioDoSistema::agora() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    return sistema::dataHoraDeTm(local, ts.tv_nsec);
}

}  // namespace orbe
