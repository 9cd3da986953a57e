// Duas execuções ao mesmo tempo na mesma pasta do programa, em processos de verdade: uma
// execução parada no meio (num processo filho, antes do laço das críticas) e outra, pela
// janela ou pelo orbe-validar. Do mesmo aeroporto e mês, a segunda encerra dizendo que outra
// validação está em andamento, sem gravar nada; de outro mês, segue.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../base/pasta_temporaria.h"
#include "../run/apoio_execucao.h"
#include "../run/planilha_xlsx_teste.h"
#include "base/arquivo_texto.h"
#include "processo_filho.h"
#include "run/execucao_validacao.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

// Nome, tamanho e resumo de cada arquivo da pasta.
std::map<std::string, std::string> conteudoDe(const fs::path& pasta) {
    std::map<std::string, std::string> conteudo;
    for (const auto& item : fs::directory_iterator(pasta)) {
        const std::string bytes = item.is_regular_file() ? lerBytes(item.path()) : "<pasta>";
        conteudo[item.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return conteudo;
}

// A janela que para a execução em "Processando Críticas:" até o processo pai mandar seguir.
class JanelaQueParaNoLaco : public JanelaGravadora {
public:
    JanelaQueParaNoLaco(int avisar, int esperar) : avisar_(avisar), esperar_(esperar) {}
    void rotuloProgresso(const std::string& texto) override {
        JanelaGravadora::rotuloProgresso(texto);
        if (rotulo != "Processando Críticas:") return;
        const char parada = 'p';
        (void)!::write(avisar_, &parada, 1);
        char seguir;
        (void)!::read(esperar_, &seguir, 1);  // volta quando o pai fecha a ponta
    }

private:
    int avisar_, esperar_;
};

// Uma execução da validação num processo filho, parada no meio até seguir() ou matar().
class ExecucaoEmOutroProcesso {
public:
    ExecucaoEmOutroProcesso(const fs::path& pasta, const fs::path& planilha, const std::string& mes) {
        int parada[2], seguir[2];
        if (::pipe(parada) != 0 || ::pipe(seguir) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(parada[0]);
            ::close(seguir[1]);
            JanelaQueParaNoLaco janela(parada[1], seguir[0]);
            janela.planilha = planilha;
            janela.mes = mes;
            RelogioParado relogio{momentoDosTestes()};
            ExecucaoValidacao execucao(janela, pasta, relogio);
            const auto resultado = execucao.executar();
            ::_exit(janela.mensagens().empty() ? static_cast<int>(resultado) : 10 + static_cast<int>(resultado));
        }
        ::close(parada[1]);
        ::close(seguir[0]);
        seguir_ = seguir[1];
        char c = 0;
        parou_ = ::read(parada[0], &c, 1) == 1 && c == 'p';
        ::close(parada[0]);
    }
    ~ExecucaoEmOutroProcesso() {
        if (pid_ > 0) matar();
    }
    ExecucaoEmOutroProcesso(const ExecucaoEmOutroProcesso&) = delete;
    ExecucaoEmOutroProcesso& operator=(const ExecucaoEmOutroProcesso&) = delete;

    bool parou() const { return parou_; }

    // Deixa a execução terminar e devolve o código de saída do filho (o ResultadoExecucao;
    // mais 10 se alguma mensagem apareceu).
    int seguir() {
        ::close(seguir_);
        seguir_ = -1;
        return esperar();
    }

    // Como um programa morto no meio (falta de energia, kill): nada de destrutores.
    void matar() {
        ::kill(pid_, SIGKILL);
        esperar();
    }

private:
    int esperar() {
        int estado = 0;
        while (::waitpid(pid_, &estado, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (seguir_ >= 0) ::close(seguir_);
        seguir_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    pid_t pid_ = -1;
    int seguir_ = -1;
    bool parou_ = false;
};

class ExecucoesSimultaneas : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(programa.caminho());
        escreverBytes(programa / "vrt.dll", "SBGR\r\n");
        std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
        for (int i = 0; i < 20; ++i) linhas.push_back(linhaValida(5));
        gravarXlsx(planilha, {{"Pesquisa", linhas}, {"Plan2", {{"a", "b"}}}});
    }

    ResultadoFilho orbeValidar(const std::string& mes) {
        return rodarPrograma({ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", mes, "--sobrescrever",
                              planilha.string()},
                             LimitesFilho{comSanitizadores() ? 60 : 10, 0, 60});
    }

    PastaTemporaria programa;
    PastaTemporaria planilhas;
    fs::path planilha = planilhas / "pesquisa.xlsx";
};

TEST_F(ExecucoesSimultaneas, OutraDoMesmoMesEncerraSemGravarEADeOutroMesSegue) {
    ExecucaoEmOutroProcesso primeira(programa.caminho(), planilha, "03/2020");
    ASSERT_TRUE(primeira.parou());
    const auto duranteAPrimeira = conteudoDe(programa.caminho());
    const std::string emAndamento = "Outra validação do aeroporto SBGR para 03/2020 está em andamento";

    // Pela linha de comando.
    ResultadoFilho cli = orbeValidar("03/2020");
    EXPECT_EQ(cli.codigoSaida, 2) << cli.descricao();
    EXPECT_NE(cli.erros.find(emAndamento), std::string::npos) << cli.erros;
    EXPECT_EQ(conteudoDe(programa.caminho()), duranteAPrimeira) << "a segunda gravou ou apagou algo";

    // Pela janela, neste processo.
    JanelaGravadora janela;
    janela.planilha = planilha;
    RelogioParado relogio{momentoDosTestes()};
    EXPECT_EQ(ExecucaoValidacao(janela, programa.caminho(), relogio).executar(), ResultadoExecucao::Encerrada);
    ASSERT_EQ(janela.mensagens().size(), 1u);
    EXPECT_EQ(janela.mensagens()[0].tipo, "erro");
    EXPECT_EQ(janela.mensagens()[0].texto.rfind(emAndamento, 0), 0u) << janela.mensagens()[0].texto;
    EXPECT_FALSE(janela.cursorEspera);
    EXPECT_EQ(conteudoDe(programa.caminho()), duranteAPrimeira);

    // Outro mês não espera (as datas de março dão críticas em abril: concluída com críticas).
    ResultadoFilho abril = orbeValidar("04/2020");
    EXPECT_EQ(abril.codigoSaida, 1) << abril.descricao();
    EXPECT_TRUE(fs::exists(programa / "SBGR202004.vrt"));

    EXPECT_EQ(primeira.seguir(), static_cast<int>(ResultadoExecucao::ConcluidaSemCriticas));
    EXPECT_EQ(lerArquivoTexto(programa / "SBGR202003.vrt").linhas.at(2), "21");

    // Terminada a primeira, o mesmo mês volta a rodar; a trava não fica para trás.
    ResultadoFilho depois = orbeValidar("03/2020");
    EXPECT_EQ(depois.codigoSaida, 0) << depois.descricao();
    for (const auto& [nome, conteudo] : conteudoDe(programa.caminho()))
        EXPECT_EQ(nome.find("trava"), std::string::npos) << nome;
}

// Um programa morto no meio não deixa a trava presa: a próxima execução do mês segue.
TEST_F(ExecucoesSimultaneas, ExecucaoMortaNaoPrendeOMes) {
    {
        ExecucaoEmOutroProcesso morta(programa.caminho(), planilha, "03/2020");
        ASSERT_TRUE(morta.parou());
        morta.matar();
    }
    ResultadoFilho r = orbeValidar("03/2020");
    EXPECT_EQ(r.codigoSaida, 0) << r.descricao();
}

bool comecaCom(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }

// O que um programa morto deixou (e o que versões anteriores deixavam) sai na próxima
// execução; o temporário e a trava de uma execução viva de outro mês ficam.
TEST_F(ExecucoesSimultaneas, SobrasDeExecucoesMortasSaemAsDeUmaVivaFicam) {
    {
        ExecucaoEmOutroProcesso morta(programa.caminho(), planilha, "03/2020");
        ASSERT_TRUE(morta.parou());
        morta.matar();
    }
    const std::vector<std::string> sobrasAntigas = {
        ".SBGR_2020_ 03_RESULTADOVRT.csv.483920.linhas.tmp", ".Plan2.csv.77.csv.tmp",
        ".SBGR202003.vrt.tmp1a2b3c4d", ".SBGRhvl032020.html.tmp0000beef", ".SBGR202005.vrt.trava"};
    for (const auto& nome : sobrasAntigas) escreverBytes(programa / nome, std::string(1000, 'x'));
    escreverBytes(programa / ".notas.tmp", "do usuário");
    std::vector<std::string> sobras;
    for (const auto& [nome, conteudo] : conteudoDe(programa.caminho()))
        if (comecaCom(nome, ".SBGR_2020_ 03") && nome.ends_with(".orbe.tmp")) sobras.push_back(nome);
    ASSERT_EQ(sobras.size(), 1u) << "a execução morta deixou o temporário da cópia antecipada";

    // Uma execução viva de abril, parada com o seu temporário e a sua trava.
    std::vector<std::vector<std::string>> abril = {cabecalhoClasse(5)};
    auto linha = linhaValida(5);
    for (const char* coluna : {"dia_voo", "dia_entrevista"})
        linha[static_cast<std::size_t>(posicao(5, coluna) - 1)] = "15/04/2020";
    abril.push_back(linha);
    gravarXlsx(planilhas / "abril.xlsx", {{"Pesquisa", abril}});
    ExecucaoEmOutroProcesso viva(programa.caminho(), planilhas / "abril.xlsx", "04/2020");
    ASSERT_TRUE(viva.parou());
    std::vector<std::string> daViva;
    for (const auto& [nome, conteudo] : conteudoDe(programa.caminho()))
        if (comecaCom(nome, ".SBGR_2020_ 04") || nome == ".SBGR202004.vrt.trava") daViva.push_back(nome);
    ASSERT_EQ(daViva.size(), 2u);

    ResultadoFilho r = orbeValidar("03/2020");
    EXPECT_EQ(r.codigoSaida, 0) << r.descricao();

    const auto depois = conteudoDe(programa.caminho());
    for (const auto& nome : sobrasAntigas) EXPECT_EQ(depois.count(nome), 0u) << nome;
    EXPECT_EQ(depois.count(sobras[0]), 0u) << sobras[0];
    for (const auto& nome : daViva) EXPECT_EQ(depois.count(nome), 1u) << "apagou da execução viva: " << nome;
    EXPECT_EQ(depois.count(".notas.tmp"), 1u);

    EXPECT_EQ(viva.seguir(), static_cast<int>(ResultadoExecucao::ConcluidaSemCriticas));
    for (const auto& [nome, conteudo] : conteudoDe(programa.caminho()))
        EXPECT_FALSE(nome.ends_with(".orbe.tmp") || nome.ends_with(".trava")) << "sobrou " << nome;
    EXPECT_TRUE(fs::exists(programa / "SBGR_2020_ 04_RESULTADOVRT.csv"));
}

}  // namespace
}  // namespace orbe::teste
