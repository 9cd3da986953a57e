// O Cancelar durante a execução: em cada ponto em que a execução consulta o pedido (a leitura,
// antes do cabeçalho, o laço das críticas, antes de gravar), ela para sem mensagem e a pasta do
// programa fica byte a byte como estava: arquivo de críticas, relatório, cópias CSV, nenhum
// temporário esquecido, e nenhuma thread da execução (núcleos, código de validação) rodando.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "run/execucao_validacao.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

// Conta as consultas ao pedido de cancelamento e pede na consulta de número `cancelarNa`.
class JanelaQueCancela : public JanelaGravadora {
public:
    int cancelarNa = 0;  // 0: nunca
    mutable int consultas = 0;
    std::map<Fase, int> andamentos;
    bool cancelamentoPedido() const override { return ++consultas == cancelarNa; }
    void andamento(Fase fase, int linha) override {
        ++andamentos[fase];
        EXPECT_EQ(linha % kLinhasPorAndamento, 0);
    }
};

// As threads do processo agora; -1 fora do Linux, onde não se contam.
int threadsDoProcesso() {
#ifdef __linux__
    int n = 0;
    for ([[maybe_unused]] const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
#else
    return -1;
#endif
}

class CancelamentoExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(pasta.caminho());
        janela.planilha = pasta / "pesquisa.xlsx";
        // Sem críticas (a execução chega às cópias CSV) e com linhas para o andamento passar
        // duas vezes por cada fase.
        std::vector<std::vector<std::string>> linhas{cabecalhoClasse(5)};
        for (int i = 0; i < 2 * JanelaValidacao::kLinhasPorAndamento + 10; ++i) linhas.push_back(linhaValida(5));
        gravarXlsx(janela.planilha, {{"Pesquisa", linhas}, {"Notas", {{"a", "b"}}}});
    }
    // Com vários núcleos: as linhas e o código de validação em threads próprias.
    ResultadoExecucao executar() {
        ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
        execucao.usarNucleos(4);
        return execucao.executar();
    }

    PastaTemporaria pasta;
    JanelaQueCancela janela;
    RelogioParado relogio{momentoDosTestes()};
};

TEST_F(CancelamentoExecucao, EmCadaPontoAPastaDoProgramaFicaComoEstava) {
    // Uma execução inteira: os arquivos que ela grava, e quantas vezes ela consulta o pedido.
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas);
    const int pontos = janela.consultas;
    ASSERT_GE(pontos, 7) << "leitura (2), antes do cabeçalho, laço (2), antes de gravar, ao abrir";
    EXPECT_EQ(janela.andamentos[JanelaValidacao::Fase::Leitura], 2);
    EXPECT_EQ(janela.andamentos[JanelaValidacao::Fase::Criticas], 2);
    std::map<std::string, std::string> gravados = conteudoDaPasta(pasta.caminho());
    ASSERT_TRUE(gravados.count("SBGR202003.vrt") && gravados.count("SBGRhvl032020.html") &&
                gravados.count("SBGR_2020_ 03_RESULTADOVRT.csv") && gravados.count("Notas.csv"));

    // Os mesmos arquivos com outro conteúdo, como de uma validação de antes.
    for (const char* nome : {"SBGR202003.vrt", "SBGRhvl032020.html", "SBGR_2020_ 03_RESULTADOVRT.csv", "Notas.csv"})
        escreverBytes(pasta / nome, std::string("antes: ") + nome);
    const std::map<std::string, std::string> antes = conteudoDaPasta(pasta.caminho());

    for (int ponto = 1; ponto <= pontos; ++ponto) {
        SCOPED_TRACE("cancelado na consulta " + std::to_string(ponto));
        janela.eventos.clear();
        janela.abertos.clear();
        janela.consultas = 0;
        janela.cancelarNa = ponto;
        const int threads = threadsDoProcesso();
        EXPECT_EQ(executar(), ResultadoExecucao::Encerrada);
        EXPECT_EQ(threadsDoProcesso(), threads) << "uma thread da execução ficou rodando";
        EXPECT_EQ(conteudoDaPasta(pasta.caminho()), antes);
        // Só a pergunta do arquivo existente: cancelar não é um erro.
        ASSERT_EQ(janela.mensagens().size(), 1u);
        EXPECT_EQ(janela.mensagens()[0].tipo, "confirmacao");
        EXPECT_TRUE(janela.abertos.empty());
        EXPECT_FALSE(janela.cursorEspera);
        EXPECT_FALSE(janela.progressoMostrado);
    }
}

}  // namespace
}  // namespace orbe::teste
