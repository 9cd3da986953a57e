// Falhas ao gravar, de ponta a ponta pela ExecucaoValidacao com a janela gravadora e um
// .xlsx de verdade: pasta do programa somente leitura, destinos somente leitura ou com uma
// pasta no lugar, cópia CSV presa por outro programa, lista de referência ilegível e disco
// cheio. Em todas: o erro aparece, nada fica pela metade, e um arquivo de críticas que já
// existia continua inteiro.
// Somente leitura e disco cheio são montagens de verdade (bind ro e tmpfs pequeno) num
// espaço de montagens só do processo filho.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/planilha_xlsx.h"
#include "base/arquivo_texto.h"
#include "montagens_proprias.h"
#include "processo_filho.h"
#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/planilha_marcada_execucao.h"

namespace orbe::teste {
namespace {

const std::string kCriticas = "SBGR202003.vrt";
const std::string kRelatorio = "SBGRhvl032020.html";
const std::string kPrimeiraCopia = "SBGR_2020_ 03_RESULTADOVRT.csv";
const std::string kCriticasAntigo = "ABCDEF0123456789ABCD\r\n01/03/2020 08:00:00\r\n3\r\n03/2020\r\n0\r\n";

// O que uma execução deixou: o resultado, as caixas e os arquivos da pasta do programa.
struct Relato {
    int resultado = -1;
    std::vector<Evento> mensagens;
    std::map<std::string, std::string> arquivos;
    int abertos = 0;

    std::string erros() const {
        std::string e;
        for (const Evento& m : mensagens)
            if (m.tipo == "erro") e += m.texto + "\n";
        return e;
    }
};

// Campos com tamanho na frente: o relato atravessa o cano do filho sem escape.
void escreverCampo(std::ostringstream& s, const std::string& campo) { s << campo.size() << ':' << campo; }
std::string lerCampo(std::istringstream& s) {
    std::size_t n = 0;
    char separador = 0;
    s >> n >> separador;
    std::string campo(n, '\0');
    s.read(campo.data(), static_cast<std::streamsize>(n));
    return campo;
}

std::string serializar(const Relato& r) {
    std::ostringstream s;
    s << r.resultado << ' ' << r.abertos << ' ' << r.mensagens.size() << ' ';
    for (const Evento& m : r.mensagens) {
        escreverCampo(s, m.tipo);
        escreverCampo(s, m.texto);
    }
    s << r.arquivos.size() << ' ';
    for (const auto& [nome, conteudo] : r.arquivos) {
        escreverCampo(s, nome);
        escreverCampo(s, conteudo);
    }
    return s.str();
}

Relato desserializar(const std::string& texto) {
    std::istringstream s(texto);
    Relato r;
    std::size_t mensagens = 0;
    s >> r.resultado >> r.abertos >> mensagens;
    s.get();
    for (std::size_t i = 0; i < mensagens; ++i) {
        Evento e;
        e.tipo = lerCampo(s);
        e.texto = lerCampo(s);
        r.mensagens.push_back(e);
    }
    std::size_t arquivos = 0;
    s >> arquivos;
    s.get();
    for (std::size_t i = 0; i < arquivos; ++i) {
        std::string nome = lerCampo(s);
        r.arquivos[nome] = lerCampo(s);
    }
    return r;
}

std::map<std::string, std::string> arquivosDe(const std::filesystem::path& pasta) {
    std::map<std::string, std::string> arquivos;
    for (const auto& item : std::filesystem::directory_iterator(pasta)) {
        std::string nome = item.path().filename().string();
        if (nome == "enchimento") continue;
        arquivos[nome] = item.is_regular_file() ? lerBytes(item.path()) : std::string("<pasta>");
    }
    return arquivos;
}

Relato executarValidacao(const std::filesystem::path& pasta, const std::filesystem::path& planilha) {
    JanelaGravadora janela;
    janela.planilha = planilha;
    janela.respostaConfirmacao = true;  // o usuário aceita substituir o arquivo de críticas
    RelogioParado relogio{momentoDosTestes()};
    ExecucaoValidacao execucao(janela, pasta, relogio);
    Relato r;
    r.resultado = static_cast<int>(execucao.executar());
    r.mensagens = janela.mensagens();
    r.abertos = static_cast<int>(janela.abertos.size());
    r.arquivos = arquivosDe(pasta);
    return r;
}

// Uma linha de entrevista com uma falha (gênero "X"): uma crítica por linha.
std::vector<std::string> linhaComFalha() {
    auto linha = linhaValida(5);
    // Texto montado, não = "X": o GCC 12 com -O3 acusa ali uma falsa cópia sobreposta.
    linha[static_cast<std::size_t>(posicao(5, "genero") - 1)] = std::string("X");
    return linha;
}

// destino: o destino final das linhas válidas; um país faz a regra ler vrt2.dll e vrt3.dll.
void gravarPlanilha(const std::filesystem::path& caminho, int validas, int comFalha,
                    const std::string& destino = "SP") {
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    auto valida = linhaValida(5);
    valida[static_cast<std::size_t>(posicao(5, "destino_final") - 1)] = destino;
    for (int i = 0; i < validas; ++i) linhas.push_back(valida);
    for (int i = 0; i < comFalha; ++i) linhas.push_back(linhaComFalha());
    gravarXlsx(caminho, {{"Pesquisa", linhas}, {"Plan2", {{"a", "b"}, {"1", "2"}}}});
}

class FalhaDeGravacao : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(programa.caminho());
        escreverBytes(programa / kCriticas, kCriticasAntigo);
        planilha = planilhas / "pesquisa.xlsx";
    }

    // A execução num filho, depois de `preparar` montar a falha no espaço dele.
    Relato executarNoFilho(const std::function<void()>& preparar) {
        LimitesFilho limites;
        limites.segundosCpu = comSanitizadores() ? 120 : 30;
        ResultadoFilho r = rodarTarefa(
            [&] {
                criarMontagensProprias();
                preparar();
                return serializar(executarValidacao(programa.caminho(), planilha));
            },
            limites);
        EXPECT_TRUE(r.saiuNormalmente && r.codigoSaida == 0) << r.descricao();
        return desserializar(r.relato);
    }

    // O que toda falha deixa: a execução encerrada com o erro na caixa, nada aberto.
    static void conferirEncerradaComErro(const Relato& r, const std::string& trecho) {
        EXPECT_EQ(r.resultado, static_cast<int>(ResultadoExecucao::Encerrada));
        EXPECT_NE(r.erros().find(trecho), std::string::npos) << "erros: " << r.erros();
        EXPECT_EQ(r.abertos, 0) << "um relatório foi aberto";
    }

    PastaTemporaria programa;
    PastaTemporaria planilhas;
    std::filesystem::path planilha;
};

// As falhas montadas num espaço de montagens próprio do filho. Sem ele, o teste é pulado no
// SetUp: um GTEST_SKIP() numa função auxiliar só sairia dela, e o teste seguiria sem a montagem.
class FalhaDeGravacaoMontada : public FalhaDeGravacao {
protected:
    void SetUp() override {
        FalhaDeGravacao::SetUp();
        std::string motivo;
        if (!montagensPropriasDisponiveis(motivo))
            GTEST_SKIP() << "sem montagens próprias (unshare/mount) neste sistema: " << motivo;
    }
};

struct CasoPlanilha {
    const char* nome;
    int validas;
    int comFalha;
    const char* primeiraGravacao;  // o primeiro arquivo que a execução tenta gravar
};

const CasoPlanilha kSemECom[] = {
    {"sem críticas", 3, 0, "RESULTADOVRT.csv"},
    {"com críticas", 1, 2, "SBGR202003.vrt"},
};

TEST_F(FalhaDeGravacaoMontada, PastaDoProgramaSomenteLeituraNaoMudaNada) {
    for (const CasoPlanilha& caso : kSemECom) {
        SCOPED_TRACE(caso.nome);
        gravarPlanilha(planilha, caso.validas, caso.comFalha);
        const auto antes = arquivosDe(programa.caminho());

        Relato r = executarNoFilho([&] { montarSomenteLeitura(programa.caminho()); });

        conferirEncerradaComErro(r, caso.primeiraGravacao);
        EXPECT_EQ(r.arquivos, antes);
        EXPECT_EQ(arquivosDe(programa.caminho()), antes);
    }
}

// O relatório numa montagem somente leitura: recusado antes de gravar qualquer arquivo, e o
// arquivo de críticas anterior continua inteiro.
TEST_F(FalhaDeGravacaoMontada, RelatorioEmMontagemSomenteLeituraEncerraSemGravarNada) {
    gravarPlanilha(planilha, 1, 2);
    const std::string relatorioAntigo = "<html>relatório anterior</html>\r\n";
    escreverBytes(programa / kRelatorio, relatorioAntigo);
    const auto antes = arquivosDe(programa.caminho());

    Relato r = executarNoFilho([&] { montarSomenteLeitura(programa / kRelatorio); });

    conferirEncerradaComErro(r, kRelatorio + "\": o disco só permite leitura.");
    EXPECT_EQ(r.arquivos, antes) << "gravou antes de conferir o relatório";
    EXPECT_EQ(r.arquivos[kCriticas], kCriticasAntigo);
}

// Um destino que o usuário deixou só para leitura, ou uma pasta no lugar dele: a execução
// acaba com o erro de gravação que nomeia o destino, antes de gravar qualquer arquivo, e o
// destino continua como estava (o rename o substituiria; uma pasta vazia seria apagada).
enum class Recusa { SomenteLeitura, PastaNoLugar };

struct CasoDestinoRecusado {
    const char* nome;
    std::string destino;
    int comFalha;  // 0: pasta sem críticas, com as cópias CSV
    Recusa recusa;
};

const CasoDestinoRecusado kDestinosRecusados[] = {
    {"arquivo de críticas somente leitura, sem críticas", kCriticas, 0, Recusa::SomenteLeitura},
    {"arquivo de críticas somente leitura, com críticas", kCriticas, 2, Recusa::SomenteLeitura},
    {"relatório somente leitura, sem críticas", kRelatorio, 0, Recusa::SomenteLeitura},
    {"relatório somente leitura, com críticas", kRelatorio, 2, Recusa::SomenteLeitura},
    {"primeira cópia somente leitura", kPrimeiraCopia, 0, Recusa::SomenteLeitura},
    {"segunda cópia somente leitura", "Plan2.csv", 0, Recusa::SomenteLeitura},
    {"pasta vazia no lugar do relatório", kRelatorio, 2, Recusa::PastaNoLugar},
    {"pasta vazia no lugar do arquivo de críticas", kCriticas, 0, Recusa::PastaNoLugar},
    {"pasta vazia no lugar da segunda cópia", "Plan2.csv", 0, Recusa::PastaNoLugar},
};

TEST_F(FalhaDeGravacao, DestinoSomenteLeituraOuPastaNoLugarEncerraSemGravarNada) {
    for (const CasoDestinoRecusado& caso : kDestinosRecusados) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria pasta;
        escreverListas(pasta.caminho());
        escreverBytes(pasta / kCriticas, kCriticasAntigo);
        gravarPlanilha(planilha, caso.comFalha == 0 ? 3 : 1, caso.comFalha);
        const auto alvo = pasta / caso.destino;
        std::filesystem::remove(alvo);
        if (caso.recusa == Recusa::SomenteLeitura) {
            escreverBytes(alvo, "o usuário quer este como está\r\n");
            std::filesystem::permissions(alvo, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
        } else {
            std::filesystem::create_directory(alvo);
        }
        const auto antes = arquivosDe(pasta.caminho());

        Relato r = executarValidacao(pasta.caminho(), planilha);

        conferirEncerradaComErro(r, "Não foi possível gravar o arquivo \"" + alvo.string() + "\": " +
                                        (caso.recusa == Recusa::SomenteLeitura ? "o arquivo é somente leitura"
                                                                                : "o caminho é uma pasta"));
        EXPECT_EQ(r.arquivos, antes) << "gravou ou apagou antes de conferir os destinos";
        if (caso.recusa == Recusa::SomenteLeitura) {
            EXPECT_EQ(std::filesystem::status(alvo).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read);
        }
    }
}

// Como outro programa prende a cópia CSV da segunda planilha.
struct CasoTrava {
    const char* nome;
    const char* arquivoDeTrava;  // ao lado do CSV; nulo = trava fcntl de outro processo
};

const CasoTrava kTravas[] = {
    {"arquivo de trava de suíte livre", ".~lock.Plan2.csv#"},
    {"arquivo de trava de planilha comercial", "~$Plan2.csv"},
    {"trava fcntl de outro processo", nullptr},
};

// Um processo filho que segura uma trava de escrita (fcntl) no arquivo até ser destruído.
class TravaDeOutroProcesso {
public:
    explicit TravaDeOutroProcesso(const std::filesystem::path& arquivo) {
        int cano[2];
        if (::pipe(cano) != 0) throw std::runtime_error("pipe");
        int pronto[2];
        if (::pipe(pronto) != 0) throw std::runtime_error("pipe");
        filho_ = ::fork();
        if (filho_ == 0) {
            ::close(cano[1]);
            ::close(pronto[0]);
            int fd = ::open(arquivo.c_str(), O_RDWR);
            struct flock trava {};
            trava.l_type = F_WRLCK;
            trava.l_whence = SEEK_SET;
            char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &trava) == 0) ? '1' : '0';
            (void)::write(pronto[1], &ok, 1);
            char fim;
            (void)::read(cano[0], &fim, 1);  // espera o pai fechar a ponta
            ::_exit(0);
        }
        ::close(cano[0]);
        ::close(pronto[1]);
        escrita_ = cano[1];
        char ok = '0';
        (void)::read(pronto[0], &ok, 1);
        ::close(pronto[0]);
        travou_ = ok == '1';
    }
    ~TravaDeOutroProcesso() {
        ::close(escrita_);
        int estado = 0;
        ::waitpid(filho_, &estado, 0);
    }
    TravaDeOutroProcesso(const TravaDeOutroProcesso&) = delete;
    TravaDeOutroProcesso& operator=(const TravaDeOutroProcesso&) = delete;
    bool travou() const { return travou_; }

private:
    pid_t filho_ = -1;
    int escrita_ = -1;
    bool travou_ = false;
};

TEST_F(FalhaDeGravacao, CopiaCsvPresaPorOutroProgramaEncerraSemTocarNela) {
    gravarPlanilha(planilha, 3, 0);
    const std::string csvAntigo = "cópia anterior\r\n";
    for (const CasoTrava& caso : kTravas) {
        SCOPED_TRACE(caso.nome);
        std::filesystem::remove(programa / kPrimeiraCopia);
        escreverBytes(programa / "Plan2.csv", csvAntigo);
        std::optional<TravaDeOutroProcesso> trava;
        if (caso.arquivoDeTrava) {
            escreverBytes(programa / caso.arquivoDeTrava, "outro programa\n");
        } else {
            trava.emplace(programa / "Plan2.csv");
            ASSERT_TRUE(trava->travou());
        }
        const auto antes = arquivosDe(programa.caminho());

        Relato r = executarValidacao(programa.caminho(), planilha);

        conferirEncerradaComErro(r, "Plan2.csv\": o arquivo está em uso por outro programa.");
        // Conferida antes da primeira cópia: nem ela é gravada.
        EXPECT_EQ(r.arquivos, antes) << "relatório, cópia, temporário ou arquivo a mais";
        if (caso.arquivoDeTrava) std::filesystem::remove(programa / caso.arquivoDeTrava);
    }
}

// A lista e um destino final que faz a regra lê-la (UF em vrt2.dll, país em vrt3.dll).
struct CasoLista {
    const char* lista;
    const char* destino;
};

const CasoLista kListas[] = {
    {"vrt1.dll", "SP"}, {"vrt2.dll", "SP"}, {"vrt3.dll", "ARG"}, {"vrt4.dll", "SP"},
};

TEST_F(FalhaDeGravacao, ListaDeReferenciaIlegivelEncerraSemGravar) {
    for (const auto& [lista, destino] : kListas) {
        SCOPED_TRACE(lista);
        gravarPlanilha(planilha, 3, 0, destino);
        escreverListas(programa.caminho());
        std::filesystem::remove(programa / lista);
        std::filesystem::create_directory(programa / lista);
        const auto antes = arquivosDe(programa.caminho());

        Relato r = executarValidacao(programa.caminho(), planilha);

        conferirEncerradaComErro(r, lista);
        EXPECT_EQ(r.arquivos, antes) << "gravou com uma lista ilegível";
        std::filesystem::remove(programa / lista);
    }
}

TEST_F(FalhaDeGravacaoMontada, DiscoCheioNaoDeixaArquivoPelaMetade) {
    for (const CasoPlanilha& caso : kSemECom) {
        SCOPED_TRACE(caso.nome);
        // Muitas críticas: o arquivo de críticas não caberia nem numa página livre.
        gravarPlanilha(planilha, caso.validas, caso.comFalha * 100);
        const auto antes = arquivosDe(programa.caminho());

        Relato r = executarNoFilho([&] {
            montarTmpfs(programa.caminho(), 256 * 1024);
            for (const auto& [nome, conteudo] : antes) escreverBytes(programa / nome, conteudo);
            encherDisco(programa.caminho(), 0);
        });

        conferirEncerradaComErro(r, caso.primeiraGravacao);
        EXPECT_EQ(r.arquivos, antes) << "sobrou arquivo pela metade ou o anterior mudou";
    }
}

// A planilha marcada num disco que enche no meio dela: a mensagem diz do disco em português,
// nada em inglês na saída de erro, e no destino não fica nem a cópia pela metade nem
// temporário algum (os das partes à espera vão para TMPDIR, que aqui tem espaço).
TEST_F(FalhaDeGravacaoMontada, PlanilhaMarcadaComDiscoCheioDizOMotivoENaoDeixaNadaNoDestino) {
    gravarPlanilha(planilha, 20, 200);
    PastaTemporaria saidas;
    LimitesFilho limites;
    limites.segundosCpu = comSanitizadores() ? 120 : 30;
    ResultadoFilho r = rodarTarefa(
        [&] {
            criarMontagensProprias();
            montarTmpfs(saidas.caminho(), 256 * 1024);
            encherDisco(saidas.caminho(), 8 * 1024);
            JanelaGravadora janela;
            janela.planilha = planilha;
            CriticasDaExecucao criticas(true);
            PlanilhaMarcadaNaExecucao marcada(criticas, saidas / "m.xlsx");
            RelogioParado relogio{momentoDosTestes()};
            ExecucaoValidacao execucao(janela, programa.caminho(), relogio);
            execucao.observar(&marcada);
            std::string relato = std::to_string(static_cast<int>(execucao.executar())) + "\n";
            for (const Evento& e : janela.eventos)
                if (e.tipo == "erro") relato += e.texto + "\n";
            relato += "--\n";
            for (const auto& e : std::filesystem::directory_iterator(saidas.caminho()))
                if (e.path().filename() != "enchimento") relato += e.path().filename().string() + "\n";
            return relato;
        },
        limites);
    ASSERT_TRUE(r.saiuNormalmente && r.codigoSaida == 0) << r.descricao();
    const std::string& relato = r.relato;
    EXPECT_EQ(relato.substr(0, 2), std::to_string(static_cast<int>(ResultadoExecucao::Encerrada)) + "\n") << relato;
    EXPECT_NE(relato.find("Não foi possível gravar o arquivo \"" + (saidas / "m.xlsx").string() + "\": não há espaço no disco"),
              std::string::npos)
        << relato;
    EXPECT_EQ(relato.substr(relato.find("--\n")), "--\n") << "sobrou no destino: " << relato;
    EXPECT_EQ(r.erros.find("Error"), std::string::npos) << r.erros;
}

// Uma pasta sem falha com uma célula solta em XFD1048576: a cópia CSV iria a 17 GB. Num
// disco pequeno ela falha com o erro, e nem a cópia pela metade nem outro arquivo ficam.
TEST_F(FalhaDeGravacaoMontada, CopiaCsvGiganteEnchendoODiscoNaoDeixaNada) {
    planilha = std::filesystem::path(ORBE_FIXTURES) / "hostis" / "copia_csv_gigante.xlsx";
    const auto antes = arquivosDe(programa.caminho());

    Relato r = executarNoFilho([&] {
        montarTmpfs(programa.caminho(), 4 * 1024 * 1024);
        for (const auto& [nome, conteudo] : antes) escreverBytes(programa / nome, conteudo);
    });

    conferirEncerradaComErro(r, kPrimeiraCopia);
    EXPECT_EQ(r.arquivos, antes);
}

}  // namespace
}  // namespace orbe::teste
