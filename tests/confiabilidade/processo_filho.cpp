#include "processo_filho.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orbe::teste {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizadores = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizadores = true;
#else
constexpr bool kSanitizadores = false;
#endif
#else
constexpr bool kSanitizadores = false;
#endif

// Um cano cujas pontas se fecham sozinhas.
class Cano {
public:
    Cano() {
        if (::pipe2(pontas_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2: " + std::string(std::strerror(errno)));
    }
    ~Cano() {
        fecharLeitura();
        fecharEscrita();
    }
    Cano(const Cano&) = delete;
    Cano& operator=(const Cano&) = delete;
    int leitura() const { return pontas_[0]; }
    int escrita() const { return pontas_[1]; }
    void fecharLeitura() { fechar(pontas_[0]); }
    void fecharEscrita() { fechar(pontas_[1]); }

private:
    static void fechar(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int pontas_[2] = {-1, -1};
};

void escreverTudo(int fd, const std::string& texto) {
    std::size_t feito = 0;
    while (feito < texto.size()) {
        ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        feito += static_cast<std::size_t>(n);
    }
}

std::string lerTudo(int fd) {
    std::string texto;
    char bloco[4096];
    for (;;) {
        ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texto.append(bloco, static_cast<std::size_t>(n));
    }
    return texto;
}

// Os dois canos ao mesmo tempo: um filho que encha um deles não trava o outro.
void lerDois(int fdA, std::string& a, int fdB, std::string& b) {
    pollfd fds[2] = {{fdA, POLLIN, 0}, {fdB, POLLIN, 0}};
    std::string* destinos[2] = {&a, &b};
    int abertos = 2;
    char bloco[4096];
    while (abertos > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, bloco, sizeof bloco);
            if (n > 0) {
                destinos[i]->append(bloco, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --abertos;
            }
        }
    }
}

// O espaço de endereços que o filho já herda do processo de testes.
long megabytesVirtuaisAtuais() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmSize:", 0) == 0) return std::stol(linha.substr(7)) / 1024;
    return 0;
}

// No filho, antes da tarefa: os limites e o alarme de parede.
void aplicarLimites(const LimitesFilho& limites, long baseVirtualMB) {
    rlimit cpu{};
    cpu.rlim_cur = static_cast<rlim_t>(limites.segundosCpu);
    cpu.rlim_max = static_cast<rlim_t>(limites.segundosCpu + 1);
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (limites.megabytesEndereco > 0 && !kSanitizadores) {
        rlimit endereco{};
        endereco.rlim_cur = endereco.rlim_max =
            static_cast<rlim_t>(baseVirtualMB + limites.megabytesEndereco) << 20;
        ::setrlimit(RLIMIT_AS, &endereco);
    }
    ::alarm(static_cast<unsigned>(limites.segundosParede));
}

ResultadoFilho esperar(pid_t filho) {
    int estado = 0;
    rusage uso{};
    while (::wait4(filho, &estado, 0, &uso) < 0 && errno == EINTR) {
    }
    ResultadoFilho r;
    r.saiuNormalmente = WIFEXITED(estado);
    r.codigoSaida = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.sinal = WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    r.segundosCpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                    static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    r.memoriaMaximaKiB = uso.ru_maxrss;
    return r;
}

}  // namespace

bool comSanitizadores() { return kSanitizadores; }

std::string ResultadoFilho::descricao() const {
    std::ostringstream s;
    if (saiuNormalmente) {
        s << "saiu com " << codigoSaida;
    } else {
        s << "morto pelo sinal " << sinal << " (" << strsignal(sinal) << ")";
    }
    s << ", " << segundosCpu << " s de CPU, " << memoriaMaximaKiB / 1024 << " MiB residentes";
    if (!relato.empty()) s << ", relato: " << relato;
    if (!erros.empty()) s << ", stderr: " << erros;
    return s.str();
}

ResultadoFilho rodarTarefa(const std::function<std::string()>& tarefa, const LimitesFilho& limites) {
    Cano cano;
    const long base = megabytesVirtuaisAtuais();
    std::fflush(nullptr);
    pid_t filho = ::fork();
    if (filho < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (filho == 0) {
        cano.fecharLeitura();
        aplicarLimites(limites, base);
        int codigo = 0;
        std::string relato;
        try {
            relato = tarefa();
        } catch (const std::exception& e) {
            relato = std::string("EXCECAO: ") + e.what();
            codigo = 3;
        } catch (...) {
            relato = "EXCECAO desconhecida";
            codigo = 3;
        }
        escreverTudo(cano.escrita(), relato);
        // _exit: o filho não roda os destrutores nem os testes do processo pai.
        ::_exit(codigo);
    }
    cano.fecharEscrita();
    std::string relato = lerTudo(cano.leitura());
    ResultadoFilho r = esperar(filho);
    r.relato = std::move(relato);
    return r;
}

ResultadoFilho rodarPrograma(const std::vector<std::string>& argv, const LimitesFilho& limites) {
    Cano saida;
    Cano erros;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    pid_t filho = ::fork();
    if (filho < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (filho == 0) {
        int nulo = ::open("/dev/null", O_RDONLY);
        ::dup2(nulo, 0);
        ::dup2(saida.escrita(), 1);
        ::dup2(erros.escrita(), 2);
        aplicarLimites(limites, 0);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    saida.fecharEscrita();
    erros.fecharEscrita();
    std::string textoSaida;
    std::string textoErros;
    lerDois(saida.leitura(), textoSaida, erros.leitura(), textoErros);
    ResultadoFilho r = esperar(filho);
    r.saida = std::move(textoSaida);
    r.erros = std::move(textoErros);
    return r;
}

}  // namespace orbe::teste
