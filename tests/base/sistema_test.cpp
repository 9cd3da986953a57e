#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>
#include <string>

#include "base/erro.h"
#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/sonda_teste.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using namespace orbe;
namespace fs = std::filesystem;

// Hora de modificação dada em UTC, sem chamadas do sistema (o mesmo no Linux e no Windows).
void definirHoraModificacao(const fs::path& arquivo, std::int64_t segundosUnix, std::int64_t nanossegundos) {
#ifdef _WIN32
    // O last_write_time do mingw grava só segundos: o teste dos milissegundos pede SetFileTime.
    const HANDLE h = ::CreateFileW(arquivo.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto intervalos = static_cast<std::uint64_t>((segundosUnix + 11644473600LL) * 10'000'000 + nanossegundos / 100);
    FILETIME t{static_cast<DWORD>(intervalos), static_cast<DWORD>(intervalos >> 32)};
    EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &t));
    ::CloseHandle(h);
#else
    using namespace std::chrono;
    // As épocas dos dois relógios diferem de segundos inteiros (o GCC 12 ainda não tem clock_cast).
    const auto diferenca = round<seconds>(file_clock::now().time_since_epoch() - system_clock::now().time_since_epoch());
    const auto instante = seconds(segundosUnix) + nanoseconds(nanossegundos) + diferenca;
    fs::last_write_time(arquivo, fs::file_time_type(duration_cast<fs::file_time_type::duration>(instante)));
#endif
}

#ifndef _WIN32
// Descritor que o teste abre e fecha.
class Aberto {
public:
    explicit Aberto(const fs::path& caminho) : fd_(::open(caminho.c_str(), O_RDWR | O_CLOEXEC)) {}
    Aberto(const Aberto&) = delete;
    Aberto& operator=(const Aberto&) = delete;
    ~Aberto() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool travarOfd(int fd) {
    struct flock trava {};
    trava.l_type = F_WRLCK;
    trava.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &trava) == 0;
}

// Outro processo segura uma trava fcntl clássica enquanto o pai consulta.
class FilhoComTrava {
public:
    explicit FilhoComTrava(const fs::path& caminho) {
        int pronto[2];
        int soltar[2];
        if (::pipe(pronto) != 0 || ::pipe(soltar) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pronto[0]);
            ::close(soltar[1]);
            const int fd = ::open(caminho.c_str(), O_RDWR);
            struct flock trava {};
            trava.l_type = F_WRLCK;
            trava.l_whence = SEEK_SET;
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &trava) == 0) ? '1' : '0';
            (void)!::write(pronto[1], &ok, 1);
            char c;
            (void)!::read(soltar[0], &c, 1);  // espera o pai fechar a ponta
            ::_exit(0);
        }
        ::close(pronto[1]);
        ::close(soltar[0]);
        soltar_ = soltar[1];
        char ok = '0';
        travou_ = ::read(pronto[0], &ok, 1) == 1 && ok == '1';
        ::close(pronto[0]);
    }
    FilhoComTrava(const FilhoComTrava&) = delete;
    FilhoComTrava& operator=(const FilhoComTrava&) = delete;
    ~FilhoComTrava() { soltar(); }
    bool travou() const { return travou_; }
    void soltar() {
        if (soltar_ >= 0) ::close(soltar_);
        soltar_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int soltar_ = -1;
    bool travou_ = false;
};

#endif  // _WIN32

TEST(ArquivoEmUso, AusenteELivre) {
    teste::PastaTemporaria pasta;
    EXPECT_FALSE(sistema::arquivoEmUso(pasta / "nao_existe.xlsx"));
    const auto livre = pasta / "pesquisa.xlsx";
    teste::escreverBytes(livre, "PK");
    EXPECT_FALSE(sistema::arquivoEmUso(livre));
    // Aberto sem trava por outro descritor (e, no Windows, partilhando): continua livre.
    std::fstream aberto(livre, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(aberto.is_open());
    EXPECT_FALSE(sistema::arquivoEmUso(livre));
}

#ifndef _WIN32

TEST(ArquivoEmUso, TravadoPorOutroProcesso) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.xlsx";
    teste::escreverBytes(planilha, "PK");
    FilhoComTrava filho(planilha);
    ASSERT_TRUE(filho.travou());
    EXPECT_TRUE(sistema::arquivoEmUso(planilha));
    filho.soltar();
    EXPECT_FALSE(sistema::arquivoEmUso(planilha));
}

TEST(ArquivoEmUso, TravaOfdEFlockEmOutroDescritor) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.ods";
    teste::escreverBytes(planilha, "PK");
    {
        Aberto outro(planilha);
        ASSERT_TRUE(travarOfd(outro.fd()));
        EXPECT_TRUE(sistema::arquivoEmUso(planilha));
        // A consulta não soltou a trava do outro descritor.
        EXPECT_TRUE(sistema::arquivoEmUso(planilha));
    }
    EXPECT_FALSE(sistema::arquivoEmUso(planilha));
    {
        Aberto outro(planilha);
        ASSERT_EQ(::flock(outro.fd(), LOCK_SH), 0);
        EXPECT_TRUE(sistema::arquivoEmUso(planilha));
    }
    EXPECT_FALSE(sistema::arquivoEmUso(planilha));
}

// Duas consultas ao mesmo tempo (duas execuções, a janela e a linha de comando): nenhuma pode
// tomar a outra por um programa que segura o arquivo.
TEST(ArquivoEmUso, ConsultasSimultaneasNaoSeAcusam) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.xlsx";
    teste::escreverBytes(planilha, "PK");
    constexpr int kConsultas = 5000;
    const auto contarEmUso = [&planilha] {
        int emUso = 0;
        for (int i = 0; i < kConsultas; ++i) emUso += sistema::arquivoEmUso(planilha) ? 1 : 0;
        return emUso;
    };
    int largada[2];
    int contagem[2];
    ASSERT_EQ(::pipe(largada), 0);
    ASSERT_EQ(::pipe(contagem), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::close(largada[1]);
        ::close(contagem[0]);
        char c;
        (void)!::read(largada[0], &c, 1);  // o pai fecha a ponta: as duas partem juntas
        const int emUso = contarEmUso();
        (void)!::write(contagem[1], &emUso, sizeof emUso);
        ::_exit(0);
    }
    ::close(largada[0]);
    ::close(contagem[1]);
    ::close(largada[1]);
    const int emUsoAqui = contarEmUso();
    int emUsoNoFilho = -1;
    EXPECT_EQ(::read(contagem[0], &emUsoNoFilho, sizeof emUsoNoFilho),
              static_cast<ssize_t>(sizeof emUsoNoFilho));
    ::close(contagem[0]);
    ::waitpid(filho, nullptr, 0);
    EXPECT_EQ(emUsoAqui, 0);
    EXPECT_EQ(emUsoNoFilho, 0);
    // E a consulta não deixou trava que outra consulta veja depois.
    EXPECT_FALSE(sistema::arquivoEmUso(planilha));
}
#endif  // _WIN32

TEST(ArquivoEmUso, ArquivoDeTravaDaSuiteDeEscritorio) {
    for (const char* trava : {".~lock.pesquisa.xlsx#", "~$pesquisa.xlsx"}) {
        SCOPED_TRACE(trava);
        teste::PastaTemporaria pasta;
        const auto planilha = pasta / "pesquisa.xlsx";
        teste::escreverBytes(planilha, "PK");
        teste::escreverBytes(pasta / trava, "");
        EXPECT_TRUE(sistema::arquivoEmUso(planilha));
        fs::remove(pasta / trava);
        EXPECT_FALSE(sistema::arquivoEmUso(planilha));
#ifndef _WIN32
        // Uma ligação simbólica sem destino com esse nome também toma o nome da trava.
        fs::create_symlink(pasta / "sumiu", pasta / trava);
        EXPECT_TRUE(sistema::arquivoEmUso(planilha));
#endif
    }
    // Trava de outro arquivo não conta.
    teste::PastaTemporaria pasta;
    teste::escreverBytes(pasta / "a.xlsx", "PK");
    teste::escreverBytes(pasta / ".~lock.b.xlsx#", "");
    teste::escreverBytes(pasta / "~$b.xlsx", "");
    EXPECT_FALSE(sistema::arquivoEmUso(pasta / "a.xlsx"));
}

// Só o arquivo de trava: a resposta o nomeia e diz o que ele conta de quem o criou.
TEST(UsoDoArquivo, SoOArquivoDeTravaDizQuemOCriou) {
    struct Caso {
        const char* nome;
        const char* trava;
        std::string conteudo;
        sistema::AutorTrava autor;
    };
    const std::vector<Caso> casos = {
        {"LibreOffice sem nome no perfil", ".~lock.pesquisa.xlsx#",
         ",maria,estacao01,15.03.2020 10:30,file:///home/maria/.config/libreoffice/4;\n",
         {"maria", "estacao01", "15/03/2020 10:30"}},
        {"nome do perfil, com vírgula escapada", ".~lock.pesquisa.xlsx#",
         "Souza\\, Maria,maria,estacao01,15.03.2020 10:30,file:///x;", {"Souza, Maria", "estacao01", "15/03/2020 10:30"}},
        {"data de outra forma e controles", ".~lock.pesquisa.xlsx#", "\x1b[1mAna\x07,ana,pc\r\n,ontem;",
         {"[1mAna", "pc", ""}},
        {"nome longo cortado sem partir um caractere", ".~lock.pesquisa.xlsx#",
         ",," + std::string(63, 'h') + "ééé,;", {"", std::string(63, 'h') + "é", ""}},
        {"vazio", ".~lock.pesquisa.xlsx#", "", {}},
        {"sem campos de usuário", ".~lock.pesquisa.xlsx#", "qualquer coisa", {}},
        {"do outro programa", "~$pesquisa.xlsx", std::string("\x05maria\0\0\0", 9), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::PastaTemporaria pasta;
        const auto planilha = pasta / "pesquisa.xlsx";
        teste::escreverBytes(planilha, "PK");
        teste::escreverBytes(pasta / c.trava, c.conteudo);
        const sistema::UsoArquivo uso = sistema::usoDoArquivo(planilha);
        EXPECT_EQ(uso.indicio, sistema::UsoArquivo::Indicio::ArquivoDeTrava);
        EXPECT_EQ(uso.arquivoTrava, pasta / c.trava);
        EXPECT_EQ(uso.autor.nome, c.autor.nome);
        EXPECT_EQ(uso.autor.computador, c.autor.computador);
        EXPECT_EQ(uso.autor.momento, c.autor.momento);
    }
#ifndef _WIN32
    // Uma trava que é FIFO não prende a consulta.
    teste::PastaTemporaria pasta;
    teste::escreverBytes(pasta / "pesquisa.xlsx", "PK");
    ASSERT_EQ(::mkfifo((pasta / ".~lock.pesquisa.xlsx#").c_str(), 0600), 0);
    const sistema::UsoArquivo uso = sistema::usoDoArquivo(pasta / "pesquisa.xlsx");
    EXPECT_EQ(uso.indicio, sistema::UsoArquivo::Indicio::ArquivoDeTrava);
    EXPECT_EQ(uso.autor.nome, "");
#endif
}

#ifndef _WIN32
// Quem segura o arquivo de fato vale mais que o arquivo de trava (no Windows, em
// sistema_windows_test.cpp).
TEST(UsoDoArquivo, PresoValeMaisQueOArquivoDeTrava) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.ods";
    teste::escreverBytes(planilha, "PK");
    EXPECT_EQ(sistema::usoDoArquivo(planilha).indicio, sistema::UsoArquivo::Indicio::Nenhum);
    teste::escreverBytes(pasta / ".~lock.pesquisa.ods#", ",maria,estacao01,15.03.2020 10:30,x;");
    {
        Aberto outro(planilha);
        ASSERT_TRUE(travarOfd(outro.fd()));
        const sistema::UsoArquivo uso = sistema::usoDoArquivo(planilha);
        EXPECT_EQ(uso.indicio, sistema::UsoArquivo::Indicio::Preso);
        EXPECT_TRUE(uso.arquivoTrava.empty());
    }
    {
        Aberto outro(planilha);
        ASSERT_EQ(::flock(outro.fd(), LOCK_EX), 0);
        EXPECT_EQ(sistema::usoDoArquivo(planilha).indicio, sistema::UsoArquivo::Indicio::Preso);
    }
    EXPECT_EQ(sistema::usoDoArquivo(planilha).indicio, sistema::UsoArquivo::Indicio::ArquivoDeTrava);
}
#endif

TEST(ArquivoEmUso, QueNaoAbreParaLeituraEEscrita) {
    teste::PastaTemporaria pasta;
    fs::create_directory(pasta / "pasta.xlsx");
    EXPECT_TRUE(sistema::arquivoEmUso(pasta / "pasta.xlsx"));
}

#ifndef _WIN32
TEST(ArquivoEmUso, LigacaoSimbolica) {
    teste::PastaTemporaria pasta;
    fs::create_symlink(pasta / "sumiu.xlsx", pasta / "ligacao.xlsx");
    EXPECT_FALSE(sistema::arquivoEmUso(pasta / "ligacao.xlsx"));
    const auto alvo = pasta / "alvo.xlsx";
    teste::escreverBytes(alvo, "PK");
    fs::create_symlink(alvo, pasta / "para_alvo.xlsx");
    Aberto outro(alvo);
    ASSERT_TRUE(travarOfd(outro.fd()));
    EXPECT_TRUE(sistema::arquivoEmUso(pasta / "para_alvo.xlsx"));
}

#endif  // _WIN32

TEST(Sistema, HoraDeGravacaoEmUtcComMilissegundos) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "pesquisa.xlsx";
    teste::escreverBytes(arquivo, "PK");
    // 15/03/2020 10:30:45,123 UTC
    definirHoraModificacao(arquivo, 1584268245, 123456789);
    EXPECT_EQ(sistema::horaGravacaoUtc(arquivo), (DataHora{{2020, 3, 15}, 10, 30, 45, 123}));
    EXPECT_THROW_MSG(sistema::horaGravacaoUtc(pasta / "ausente"),
                     AllOf(HasSubstr((pasta / "ausente").string()), HasSubstr("não encontrado")));
}

TEST(Sistema, IdentidadeMudaComOConteudo) {
    teste::PastaTemporaria pasta;
    const auto lista = pasta / "vrt1.dll";
    EXPECT_EQ(sistema::identidadeArquivo(lista), std::nullopt);
    teste::escreverBytes(lista, "abc");
    definirHoraModificacao(lista, 1000, 0);
    const auto primeira = sistema::identidadeArquivo(lista);
    ASSERT_TRUE(primeira.has_value());
    EXPECT_EQ(primeira->tamanho, 3u);
    EXPECT_EQ(primeira->modificacaoNs, 1000LL * 1'000'000'000);
    EXPECT_EQ(sistema::identidadeArquivo(lista), primeira);

    // Mesmo tamanho e mesma hora, mas outro arquivo (substituído por rename): inode diferente.
    teste::escreverBytes(pasta / "novo", "xyz");
    definirHoraModificacao(pasta / "novo", 1000, 0);
    fs::rename(pasta / "novo", lista);
    const auto segunda = sistema::identidadeArquivo(lista);
    ASSERT_TRUE(segunda.has_value());
    EXPECT_NE(segunda, primeira);
    EXPECT_FALSE(fs::exists(pasta / "novo"));
}

TEST(ArquivoTemporario, NovoLidoDeVoltaESubstituiODestino) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "destino";
    teste::escreverBytes(destino, "fica");
#ifndef _WIN32
    ::chmod(destino.c_str(), 0640);
#endif
    std::error_code erro;
    {
        sistema::ArquivoTemporario sobra(pasta / "novo.tmp", erro);
        ASSERT_FALSE(erro) << erro.message();
        ASSERT_FALSE(sistema::ArquivoTemporario(pasta / "novo.tmp", erro).criado());
        EXPECT_EQ(erro, std::errc::file_exists);
        EXPECT_FALSE(sistema::ArquivoTemporario(pasta / "falta" / "x", erro).criado());
        EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(fs::exists(pasta / "novo.tmp")) << "sem substituir, o temporário sai";

    sistema::ArquivoTemporario temporario(pasta / "novo.tmp", erro);
    ASSERT_FALSE(erro);
    ASSERT_FALSE(temporario.escrever("abcdef"));
    char lido[8] = {};
    std::size_t lidos = 0;
    ASSERT_FALSE(temporario.ler(2, lido, sizeof lido, lidos));
    EXPECT_EQ(std::string(lido, lidos), "cdef");
    // Um rename que falha (pasta no caminho) deixa o destino e o temporário.
    EXPECT_EQ(temporario.substituir(pasta / "falta" / "x"), std::errc::no_such_file_or_directory);
    ASSERT_FALSE(temporario.substituir(destino));
    EXPECT_FALSE(fs::exists(pasta / "novo.tmp"));
    std::string conteudo;
    EXPECT_FALSE(sistema::lerConteudo(destino, conteudo));
    EXPECT_EQ(conteudo, "abcdef");
#ifndef _WIN32
    EXPECT_EQ(fs::status(destino).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

TEST(TravaExclusiva, UmaDeCadaVezEOArquivoSaiAoSoltar) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / ".SBGR202003.vrt.trava";
    std::error_code erro;
    {
        sistema::TravaExclusiva primeira(arquivo, erro);
        ASSERT_TRUE(primeira.tomada()) << erro.message();
        sistema::TravaExclusiva segunda(arquivo, erro);
        EXPECT_FALSE(segunda.tomada());
        EXPECT_EQ(erro, sistema::FalhaArquivo::travado);
        EXPECT_TRUE(fs::exists(arquivo));
    }
    EXPECT_FALSE(fs::exists(arquivo));
    // Um arquivo de trava deixado por um programa morto não segura ninguém.
    teste::escreverBytes(arquivo, "");
    sistema::TravaExclusiva depois(arquivo, erro);
    EXPECT_TRUE(depois.tomada());
    EXPECT_FALSE(sistema::TravaExclusiva(pasta / "falta" / "x.trava", erro).tomada());
    EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
}

// Quem solta apaga o arquivo de trava antes de soltá-la: quem o abriu antes disso trava um
// arquivo já apagado (no Windows, pendente de remoção), que não vale, e tenta de novo com o
// arquivo que estiver no nome. Aqui o arquivo é apagado logo depois de travado.
TEST(TravaExclusiva, TravaNumArquivoJaApagadoNaoVale) {
    if (teste::sobWine())
        GTEST_SKIP() << "o wine não dá o arquivo apagado e ainda aberto como pendente de remoção (DeletePending) "
                        "e o deixa abrir pelo nome: a nova tentativa não se mostra";
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / ".SBGR202003.vrt.trava";
    teste::SondaTeste sonda;
    sonda.aoChegar(sistema::Operacao::consultar, 1, [&] { fs::remove(arquivo); });
    std::error_code erro;
    sistema::TravaExclusiva trava(arquivo, erro, &sonda);
    ASSERT_TRUE(trava.tomada()) << erro.message();
    EXPECT_EQ(sonda.quantas(sistema::Operacao::consultar), 2) << "a segunda tentativa, no arquivo novo";
    EXPECT_TRUE(sistema::identidadeArquivo(arquivo).has_value());
    sistema::TravaExclusiva outra(arquivo, erro);
    EXPECT_FALSE(outra.tomada());
    EXPECT_EQ(erro, sistema::FalhaArquivo::travado);
}

#ifndef _WIN32
TEST(Sistema, IniciarProgramaSemShell) {
    teste::PastaTemporaria pasta;
    EXPECT_FALSE(sistema::iniciarPrograma("programa-que-nao-existe-orbe", pasta.caminho()));
    // Um argumento com espaço e ";" chega inteiro e não é interpretado por shell.
    const auto marca = pasta / "criado; touch nao_devia";
    EXPECT_TRUE(sistema::iniciarPrograma("touch", marca));
    for (int i = 0; i < 200 && !fs::exists(marca); ++i) ::usleep(10'000);
    EXPECT_TRUE(fs::exists(marca));
    EXPECT_FALSE(fs::exists(pasta / "nao_devia"));
    EXPECT_FALSE(fs::exists("nao_devia"));
}

#endif  // _WIN32

TEST(Sistema, MotivoEmPortugues) {
    EXPECT_EQ(sistema::motivoEmPortugues(std::make_error_code(std::errc::no_such_file_or_directory)),
              "arquivo ou pasta não encontrado");
    EXPECT_EQ(sistema::motivoEmPortugues(std::make_error_code(std::errc::permission_denied)), "permissão negada");
    EXPECT_NE(sistema::motivoEmPortugues(std::error_code(9999, std::generic_category())).find("9999"),
              std::string::npos);
}

TEST(PastaDoPrograma, ProvaDeGravacaoNaoDeixaRastro) {
    teste::PastaTemporaria pasta;
    EXPECT_TRUE(sistema::pastaPermiteGravar(pasta.caminho()));
    EXPECT_TRUE(fs::is_empty(pasta.caminho()));
    EXPECT_FALSE(sistema::pastaPermiteGravar(pasta / "nao_existe"));
}

#ifndef _WIN32
// ${XDG_DATA_HOME:-~/.local/share}/orbe-validador; um XDG_DATA_HOME relativo não vale.
TEST(PastaDoPrograma, PastaDoUsuarioNoLinux) {
    struct Variavel {
        const char* nome;
        std::optional<std::string> antes;
        explicit Variavel(const char* n) : nome(n) {
            if (const char* v = std::getenv(n)) antes = v;
        }
        ~Variavel() {
            if (antes) ::setenv(nome, antes->c_str(), 1);
            else ::unsetenv(nome);
        }
    };
    const Variavel xdg("XDG_DATA_HOME");
    const Variavel casa("HOME");
    ::setenv("HOME", "/home/ana", 1);
    ::setenv("XDG_DATA_HOME", "/dados/ana", 1);
    EXPECT_EQ(sistema::pastaDoUsuario(), fs::path("/dados/ana/orbe-validador"));
    ::setenv("XDG_DATA_HOME", "relativa", 1);
    EXPECT_EQ(sistema::pastaDoUsuario(), fs::path("/home/ana/.local/share/orbe-validador"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(sistema::pastaDoUsuario(), fs::path("/home/ana/.local/share/orbe-validador"));
}
#endif

// Um só argumento chega inteiro ao programa: espaços, aspas, barras antes de aspas e no fim,
// metacaracteres de shell e letras fora do windows-1252. O programa de eco grava o que recebeu.
TEST(Sistema, IniciarProgramaComUmArgumentoInteiro) {
    teste::PastaTemporaria pasta;
    EXPECT_FALSE(sistema::iniciarPrograma("programa-que-nao-existe-orbe", pasta.caminho()));
    const std::vector<std::string> textos = {
        "simples",
        "com espaço; e & e | e %PATH% e $HOME",
        "aspas \"no meio\" e 'simples'",
        "barras \\\" antes de aspas",
        "barra no fim\\",
        "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC",
        "",
    };
    for (std::size_t i = 0; i < textos.size(); ++i) {
        SCOPED_TRACE(textos[i]);
        const fs::path resposta = pasta / ("eco" + std::to_string(i) + ".txt");
        // O eco recebe "<arquivo de resposta>*<texto>": '*' não aparece em nome de arquivo.
        const std::string argumento = sistema::utf8DoCaminho(resposta) + "*" + textos[i];
        ASSERT_TRUE(sistema::iniciarPrograma(ORBE_TESTE_ECO, sistema::caminhoDeUtf8(argumento)));
        std::string recebido;
        for (int espera = 0; espera < 1000 && !fs::exists(resposta); ++espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // O eco grava num temporário e renomeia: o arquivo aparece já completo.
        ASSERT_FALSE(sistema::lerConteudo(resposta, recebido));
        EXPECT_EQ(recebido, "1\n" + textos[i]);
    }
}

}  // namespace

namespace {

using namespace orbe;
namespace fs = std::filesystem;

// O Windows (e o wine) entregam os avisos da pasta um instante depois da mudança: uma baliza
// posta depois dela garante que todos já chegaram à vigia antes da pergunta. Os que chegaram
// depois da primeira entrega vêm na seguinte, e as duas contam como uma resposta.
bool respostaDaVigia(sistema::VigiaArquivos& vigia, const fs::path& pasta) {
    if (!teste::esperarAvisosDaPasta(pasta)) {
        // Sem a pasta não há baliza: a vigia perdida acusa mudança, cedo ou tarde.
        for (int espera = 0; espera < 10000; ++espera) {
            if (vigia.houveMudanca()) return true;
#ifdef _WIN32
            ::SleepEx(1, TRUE);
#endif
        }
        return false;
    }
    const bool primeira = vigia.houveMudanca();
#ifdef _WIN32
    ::SleepEx(0, TRUE);
    const bool seguinte = vigia.houveMudanca();
    return primeira || seguinte;
#else
    return primeira;
#endif
}

// A vigia com nomes só acusa o que toca esses nomes (ou a própria pasta); arquivos gravados
// ao lado, como uma cópia CSV em andamento, não contam.
TEST(VigiaArquivos, SoOsNomesVigiadosContam) {
    teste::PastaTemporaria pasta;
    teste::escreverBytes(pasta / "vrt1.dll", "GLO\n");
    sistema::VigiaArquivos vigia(pasta.caminho(), {"vrt1.dll", "vrt3.dll"});
    vigia.vigiar(pasta / "vrt1.dll");
    EXPECT_FALSE(respostaDaVigia(vigia, pasta.caminho()));

    struct Passo {
        const char* nome;
        std::function<void()> fazer;
        bool acusa;
    };
    const std::vector<Passo> passos = {
        {"outro arquivo criado e gravado", [&] { teste::escreverBytes(pasta / "copia.csv", "a,b\r\n"); }, false},
        {"outro arquivo renomeado e apagado",
         [&] {
             fs::rename(pasta / "copia.csv", pasta / "final.csv");
             fs::remove(pasta / "final.csv");
         },
         false},
        {"lista vigiada regravada", [&] { teste::escreverBytes(pasta / "vrt1.dll", "TAM\n"); }, true},
        {"lista ausente criada", [&] { teste::escreverBytes(pasta / "vrt3.dll", "ARG\n"); }, true},
        {"lista trocada por rename", [&] {
             teste::escreverBytes(pasta / "novo.tmp", "AZU\n");
             fs::rename(pasta / "novo.tmp", pasta / "vrt1.dll");
         }, true},
        {"lista apagada", [&] { fs::remove(pasta / "vrt3.dll"); }, true},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.fazer();
        EXPECT_EQ(respostaDaVigia(vigia, pasta.caminho()), p.acusa);
        EXPECT_FALSE(vigia.houveMudanca()) << "o mesmo evento não conta duas vezes";
    }
    // A pasta apagada: daí em diante não há como saber, e toda pergunta responde que mudou.
    // (No Windows a pasta aberta pela vigia fica pendente de remoção até a vigia fechar: nada
    // mais muda nela, e basta que a remoção das listas tenha sido acusada.)
    fs::remove_all(pasta.caminho());
    EXPECT_TRUE(respostaDaVigia(vigia, pasta.caminho()));
#ifndef _WIN32
    EXPECT_TRUE(vigia.houveMudanca());
#endif
}

}  // namespace
