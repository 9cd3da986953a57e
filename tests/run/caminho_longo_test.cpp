// Uma execução inteira com a pasta do programa e a pasta de trabalho em caminhos de mais de 260
// caracteres (o MAX_PATH do Windows): a pasta de trabalho lida pelo zip, as listas, o arquivo de
// críticas, o relatório e as cópias CSV gravados, e a pergunta de substituir feita na segunda vez.
// Todo acesso passa pela camada do sistema, que no Windows põe o prefixo \\?\.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/sistema.h"
#include "run/execucao_validacao.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

fs::path pastaFunda(const fs::path& raiz, char letra) {
    fs::path pasta = sistema::caminhoAbsoluto(raiz);
    for (int i = 0; i < 3; ++i) pasta /= std::string(100, letra) + std::to_string(i);
    return pasta;
}

TEST(CaminhoLongo, ExecucaoInteiraEmPastasDeMaisDe260Caracteres) {
    PastaTemporaria raiz;
    const fs::path programa = pastaFunda(raiz.caminho(), 'p');
    const fs::path planilhas = pastaFunda(raiz.caminho(), 'w');
    ASSERT_FALSE(sistema::criarPastas(programa));
    ASSERT_FALSE(sistema::criarPastas(planilhas));
    ASSERT_GT(sistema::utf8DoCaminho(programa).size(), 300u);
    ASSERT_TRUE(sistema::ehPasta(programa));

    escreverListas(programa);
    JanelaGravadora janela;
    janela.planilha = planilhas / "pesquisa.xlsx";
    // Feita num caminho curto (a libxlsxwriter dos testes abre pelo nome) e posta no longo.
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5), linhaValida(5), linhaValida(5)};
    gravarXlsx(raiz / "curta.xlsx", {{"Pesquisa", linhas}, {"Plan2", {{"a", "b"}}}});
    gravarArquivoAtomico(janela.planilha, lerBytes(raiz / "curta.xlsx"));
    RelogioParado relogio{momentoDosTestes()};

    ExecucaoValidacao primeira(janela, programa, relogio);
    ASSERT_EQ(primeira.executar(), ResultadoExecucao::ConcluidaSemCriticas)
        << (janela.mensagens().empty() ? std::string() : janela.mensagens().back().texto);
    std::vector<fs::path> gravados;
    ASSERT_FALSE(sistema::listarPasta(programa, gravados));
    std::vector<std::string> nomes;
    for (const auto& g : gravados) nomes.push_back(sistema::utf8DoCaminho(g.filename()));
    for (const char* esperado : {"SBGR202003.vrt", "SBGRhvl032020.html", "SBGR_2020_ 03_RESULTADOVRT.csv", "Plan2.csv"})
        EXPECT_NE(std::find(nomes.begin(), nomes.end(), esperado), nomes.end()) << esperado;
    std::string criticas;
    ASSERT_FALSE(sistema::lerConteudo(programa / "SBGR202003.vrt", criticas));
    EXPECT_EQ(criticas.find("\r\n"), 20u) << "a primeira linha é o código de validação";

    // O arquivo de críticas existe: a pergunta vem, e "Cancelar" não muda nada.
    janela.eventos.clear();
    janela.respostaConfirmacao = false;
    ExecucaoValidacao segunda(janela, programa, relogio);
    EXPECT_EQ(segunda.executar(), ResultadoExecucao::Encerrada);
    ASSERT_EQ(janela.mensagens().size(), 1u);
    EXPECT_EQ(janela.mensagens()[0].tipo, "confirmacao");
    std::string depois;
    ASSERT_FALSE(sistema::lerConteudo(programa / "SBGR202003.vrt", depois));
    EXPECT_EQ(depois, criticas);
}

}  // namespace
}  // namespace orbe::teste
