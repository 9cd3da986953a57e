// A execução inteira com a pasta de trabalho falsa e a janela gravadora.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "cenario_execucao.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "results/arquivo_criticas.h"
#include "results/relatorio.h"
#include "run/execucao_validacao.h"

namespace orbe::teste {
namespace {

using namespace std::chrono_literals;

class ExecucaoTeste : public ::testing::Test, public Cenario {};

TEST_F(ExecucaoTeste, PlanilhaSemErroGravaCodigoCopiasRelatorioEAbre) {
    planilhaClasse(5, 2);
    janela.gradeValor.definirCelula(1, 3, "de antes");

    EXPECT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas);

    EXPECT_EQ(arquivoCriticas(),
              (std::vector<std::string>{kCodigoAbc, "05/04/2020 10:20:30", "3", "03/2020", "0"}));
    ASSERT_EQ(estado->copiasCsv.size(), 1u);
    EXPECT_EQ(estado->copiasCsv[0].second, pasta / "SBGR_2020_ 03_RESULTADOVRT.csv");
    std::string html = relatorio();
    EXPECT_NE(html.find("<h1>ORBE-" + std::string(kCodigoAbc) + "</h1>"), std::string::npos);
    EXPECT_NE(html.find((pasta / "SBGR_2020_ 03_RESULTADOVRT.csv").string() + ".\r\n"), std::string::npos);
    EXPECT_NE(html.find("VELMAR - KOL"), std::string::npos);
    EXPECT_EQ(lerBytes(pasta / "orbe.jpg"), janela.logo);
    EXPECT_EQ(janela.abertos, std::vector<std::filesystem::path>{pasta / "SBGRhvl032020.html"});

    EXPECT_TRUE(janela.mensagens().empty());
    EXPECT_EQ(janela.erros, 0);
    EXPECT_EQ(janela.gradeValor.celula(1, 3), "");  // esvaziada e não preenchida
    EXPECT_FALSE(janela.gradeMostrada);
    EXPECT_FALSE(janela.cursorEspera);
    EXPECT_FALSE(janela.progressoMostrado);
    EXPECT_TRUE(estado->fechada);
    EXPECT_EQ(caminhoAberto, janela.planilha);
    EXPECT_EQ(janela.rotulo, "Processando Críticas:");
}

TEST_F(ExecucaoTeste, CopiasCsvComNomesDasPlanilhasLimpos) {
    planilhaClasse(5, 1);
    planilhas.push_back(PlanilhaFalsa{"Dados e Notas", {}});
    planilhas.push_back(PlanilhaFalsa{"a<b<c", {}});
    planilhas.push_back(PlanilhaFalsa{"x>y:\"/\\|?*%z", {}});

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas);

    std::vector<std::filesystem::path> nomes;
    for (const auto& [indice, caminho] : estado->copiasCsv) nomes.push_back(caminho.filename());
    EXPECT_EQ(nomes, (std::vector<std::filesystem::path>{"SBGR_2020_ 03_RESULTADOVRT.csv", "Dados e Notas.csv",
                                                         "abc.csv", "xyz.csv"}));
    EXPECT_NE(relatorio().find((pasta / "xyz.csv").string() + "."), std::string::npos);
}

TEST_F(ExecucaoTeste, CriticasDeCabecalhoEDeLinhaNaOrdemComSeisCampos) {
    planilhaClasse(5, 3);
    auto& cab = planilhas.front().linhas[0];
    cab[static_cast<std::size_t>(posicao(5, "aeroporto") - 1)] = "Aeroporto ";
    cab[static_cast<std::size_t>(posicao(5, "genero") - 1)] = "";
    celula(2, 5, "genero") = "X";
    celula(2, 5, "qt_embarque") = "100";
    celula(3, 5, "hora_entrevista") = "";
    celula(3, 5, "tipo_voo") = "Z";
    celula(4, 5, "hora_entrevista") = "25:00";
    celula(4, 5, "nome_pesq") = "Ana";
    celula(4, 5, "num_voo") = "0";

    EXPECT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);

    std::vector<std::string> esperado = {
        "", "05/04/2020 10:20:30", "4", "03/2020", "7",
        "31/03/2020;;;1;AEROPORTO ;Cabeçalho não está de acordo com a norma vigente.",
        "31/03/2020;;;1;;Cabeçalho não está de acordo com a norma vigente.",
        "15/03/2020;09:30;Maria Souza;2;GENERO;Valor [X] não esperado para sexo.",
        "15/03/2020;09:30;Maria Souza;2;QT_EMBARQUE;Valor [100] não esperado para quantidade de embarque.",
        "15/03/2020;';Maria Souza;3;TIPO_VOO;Valor [Z] inválido para tipo de voo.",
        "15/03/2020;25:00;Ana;4;HORA_ENTREVISTA;Valor [25:00] não é uma hora válida.",
        "15/03/2020;25:00;Ana;4;NUM_VOO;Valor [0] não é um número de voo válido.",
    };
    std::vector<std::string> linhas = arquivoCriticas();
    for (std::string& l : linhas) l = utf8DeWin1252(l);
    ASSERT_EQ(linhas.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(linhas[i], esperado[i]) << "linha " << i + 1;
    EXPECT_EQ(janela.erros, 7);
    EXPECT_TRUE(estado->copiasCsv.empty());

    // A grade, refeita do arquivo, mostrada.
    const GradeResultados& g = janela.gradeValor;
    EXPECT_TRUE(janela.gradeMostrada);
    EXPECT_EQ(g.quantidadeLinhas(), 8);
    EXPECT_EQ(utf8DeWin1252(g.celula(0, 6)), "Análise");
    EXPECT_EQ(g.celula(7, 0), "7");
    EXPECT_EQ(g.celula(5, 4), "3");
    EXPECT_EQ(g.celula(5, 2), "'");
    EXPECT_EQ(g.celula(4, GradeResultados::kColunaCabecalho), "7");

    // O relatório lista um bloco por crítica, na ordem.
    std::string html = relatorio();
    EXPECT_EQ(html.find("ORBE-"), std::string::npos);
    std::size_t blocos = 0;
    for (std::size_t p = html.find("Data da Pesquisa: "); p != std::string::npos;
         p = html.find("Data da Pesquisa: ", p + 1))
        ++blocos;
    EXPECT_EQ(blocos, 7u);
    EXPECT_LT(html.find("AEROPORTO "), html.find("NUM_VOO"));
    EXPECT_NE(html.find("<li>Quantidade de Erros: <b>\r\n7</b></li></td>"), std::string::npos);
    EXPECT_EQ(janela.abertos.size(), 1u);
}

TEST_F(ExecucaoTeste, ClasseIVDespachaNotaGeralEUsaAsColunasDaClasse) {
    janela.codigo = "SBCF";
    planilhaClasse(4, 1);
    celula(2, 4, "nota_geral") = "11";
    celula(2, 4, "genero") = "x";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBCF202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 7u);
    EXPECT_EQ(linhas[5], "15/03/2020;09:30;Maria Souza;2;GENERO;Valor [X] n\xE3o esperado para sexo.");
    EXPECT_EQ(linhas[6], "15/03/2020;09:30;Maria Souza;2;NOTA_GERAL;Valor [11] fora da faixa de nota geral.");
}

TEST_F(ExecucaoTeste, ConexaoLidaSemApararParaAsNotas) {
    // Na classe V dez itens de nota devem ficar vazios para passageiro em conexão.
    planilhaClasse(5, 3);
    celula(2, 5, "conexao_pax") = "s";   // em conexão: os dez itens com nota são recusados
    celula(3, 5, "conexao_pax") = " S";  // não está em conexão para as notas; a regra apara e aceita
    celula(4, 5, "conexao_pax") = "SIM"; // só a própria coluna é recusada
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::string> linhas = arquivoCriticas();
    std::map<std::string, int> porLinha;
    for (std::size_t i = 5; i < linhas.size(); ++i) ++porLinha[campos(linhas[i])[3]];
    EXPECT_EQ(porLinha, (std::map<std::string, int>{{"2", 10}, {"4", 1}}));
    EXPECT_EQ(campos(linhas.back())[4], "CONEXAO_PAX");
}

TEST_F(ExecucaoTeste, ValorDeErroNumaCelulaDeNotaViraCritica) {
    planilhaClasse(5, 1);
    celula(2, 5, "item_36") = "#N/A";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::string> linhas = arquivoCriticas();
    ASSERT_EQ(linhas.size(), 6u);
    EXPECT_EQ(utf8DeWin1252(linhas[5]),
              "15/03/2020;09:30;Maria Souza;2;ITEM_36;Valor [#N/A] não esperado para nota do item_36.");
    EXPECT_EQ(linhas[2], "2");
}

TEST_F(ExecucaoTeste, QuebraDeLinhaNumCampoDaCriticaViraBranco) {
    planilhaClasse(5, 1);
    celula(2, 5, "nome_pesq") = "Maria\r\nSouza";
    celula(2, 5, "dia_entrevista") = "15/03/2020\n";
    celula(2, 5, "genero") = "Q";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::string> linhas = arquivoCriticas();
    ASSERT_EQ(linhas.size(), 6u);
    EXPECT_EQ(utf8DeWin1252(linhas[5]), "15/03/2020 ;09:30;Maria  Souza;2;GENERO;Valor [Q] não esperado para sexo.");
    EXPECT_EQ(janela.gradeValor.quantidadeLinhas(), 2);
    EXPECT_EQ(janela.gradeValor.celula(1, 3), "Maria  Souza");
}

TEST_F(ExecucaoTeste, NumeroDaLinhaComPontoDeMilhar) {
    planilhaClasse(5, 1233);
    celula(1234, 5, "genero") = "Q";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::string> linhas = arquivoCriticas();
    EXPECT_EQ(linhas[2], "1.234");
    ASSERT_EQ(linhas.size(), 6u);
    EXPECT_NE(linhas[5].find(";1.234;GENERO;"), std::string::npos);
    EXPECT_NE(relatorio().find("<li>Quantidade de Registros: <b>\r\n1.234</b></li>"), std::string::npos);
}

TEST_F(ExecucaoTeste, ContagemParaNaPrimeiraLinhaVaziaEOlhaSoAsColunas1a34) {
    planilhaClasse(5, 39);
    auto& linhas = planilhas.front().linhas;
    linhas[19] = std::vector<std::string>(49, "");  // linha 20 vazia
    linhas[19][34] = "só na coluna 35";
    linhas[19][2] = " \t";
    celula(30, 5, "genero") = "Q";  // depois da linha vazia: nunca lida
    // Linhas que só têm texto numa das pontas, a coluna 1 ou a 34, contam.
    linhas[4] = std::vector<std::string>(49, "");
    linhas[4][33] = "só na coluna 34";
    linhas[9] = std::vector<std::string>(49, "");
    linhas[9][0] = "só na coluna 1";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    const std::vector<std::string> registros = arquivoCriticas();
    EXPECT_EQ(registros[2], "19");
    for (std::size_t i = static_cast<std::size_t>(kLinhasCabecalhoCriticas); i < registros.size(); ++i) {
        EXPECT_TRUE(registros[i].find(";5;") != std::string::npos || registros[i].find(";10;") != std::string::npos)
            << registros[i];
    }
}

TEST_F(ExecucaoTeste, PrimeiraLinhaVaziaDaZeroLinhasECompleta) {
    planilhas.front().linhas = {};
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);  // o cabeçalho vazio não bate
    std::vector<std::string> linhas = arquivoCriticas();
    EXPECT_EQ(linhas[2], "0");
    EXPECT_EQ(linhas[4], "49");
}

TEST_F(ExecucaoTeste, BarraDeProgressoVoltaAZeroNaLinha1000) {
    planilhaClasse(5, 1100);
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas);
    // Contagem: 1, 2, ..., 999, (linha 1000) 0, 1, ... ; depois o laço põe r em cada linha.
    ASSERT_GT(janela.posicoes.size(), 1001u);
    EXPECT_EQ(janela.posicoes[998], 999);
    EXPECT_EQ(janela.posicoes[999], 0);
    EXPECT_EQ(janela.posicoes[1000], 1);
    EXPECT_EQ(janela.posicoes.back(), 1101);
    EXPECT_EQ(janela.maximo, 1101);
    EXPECT_EQ(janela.eventosProcessados, 2);
}

// Com as mensagens processadas o usuário pode trocar o mês, o aeroporto ou a planilha na
// janela: a execução em andamento segue com o que foi lido ao começar.
TEST_F(ExecucaoTeste, EntradasMudadasDuranteAExecucaoNaoMudamOQueSeValida) {
    planilhaClasse(5, 2);
    celula(3, 5, "genero") = "Q";
    const std::filesystem::path validada = janela.planilha;
    janela.aoProcessarEventos = [this] {
        janela.codigo = "SBXX";
        janela.mes = "04/2021";
        janela.planilha = pasta / "outra.xlsx";
    };

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);

    EXPECT_EQ(janela.eventosProcessados, 2);
    EXPECT_EQ(caminhoAberto, validada);
    EXPECT_EQ(arquivoCriticas()[3], "03/2020");
    EXPECT_EQ(janela.abertos, std::vector<std::filesystem::path>{pasta / "SBGRhvl032020.html"});
    EXPECT_FALSE(existe("SBXX202104.vrt"));
    EXPECT_EQ(janela.erros, 1);
}

TEST_F(ExecucaoTeste, DuploCliqueDepoisDaExecucaoRefazORelatorioDaGrade) {
    planilhaClasse(5, 2);
    celula(2, 5, "genero") = "Q";
    celula(3, 5, "tipo_voo") = "Q";
    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
    std::string daExecucao = relatorio();

    auto caminho = relatorioVisualizacao(janela.gradeValor, pasta.caminho(), janela.codigo, janela.logo,
                                         Data{2020, 4, 6}, {});
    ASSERT_TRUE(caminho);
    std::string visualizacao = relatorio();
    EXPECT_NE(visualizacao, daExecucao);
    EXPECT_NE(visualizacao.find("<title>TULM - "), std::string::npos);
    EXPECT_NE(visualizacao.find("\r\nVELMAR\r\n"), std::string::npos);
    EXPECT_NE(visualizacao.find("05/04/2020 10:20:30</b></li>"), std::string::npos);  // o momento da execução
    // Os mesmos blocos, do primeiro "<tr>" da tabela até o fim dela.
    auto blocos = [](const std::string& h) {
        std::size_t i = h.find("<td width=\"330\">REGISTRO</td>");
        return h.substr(i, h.find("</table><p>") - i);
    };
    EXPECT_EQ(blocos(visualizacao), blocos(daExecucao));
}

TEST_F(ExecucaoTeste, ErroDeUmaRegraDizPlanilhaCelulaEValor) {
    // Uma lista de referência que não se deixa ler é erro da execução, não crítica.
    planilhaClasse(5, 1);
    std::filesystem::remove(pasta / "vrt1.dll");
    std::filesystem::create_directory(pasta / "vrt1.dll");
    EXPECT_EQ(executar(), ResultadoExecucao::Encerrada);
    std::vector<Evento> m = janela.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].tipo, "erro");
    const std::string esperado = "Planilha \"Pesquisa\", célula AS2 (valor \"GLO\"): ";
    EXPECT_EQ(m[0].texto.substr(0, esperado.size()), esperado);
    EXPECT_NE(m[0].texto.find("vrt1.dll"), std::string::npos);  // e o arquivo que falhou
    EXPECT_FALSE(existe("SBGR202003.vrt"));
}

TEST(ExecucaoPorClasse, LinhaValidaDeCadaClasseNaoDaCriticaEColunasAlemDaUltimaNaoSaoLidas) {
    const std::pair<int, const char*> classes[] = {{4, "SBCF"}, {5, "SBGR"}, {6, "SBFZ"}, {7, "SBRF"}};
    for (const auto& [classe, codigo] : classes) {
        SCOPED_TRACE(codigo);
        Cenario c;
        c.janela.codigo = codigo;
        c.planilhaClasse(classe, 2);
        for (auto& linha : c.planilhas.front().linhas) linha.push_back("nota_geral?");  // além da última coluna
        EXPECT_EQ(c.executar(), ResultadoExecucao::ConcluidaSemCriticas);
        std::vector<std::string> linhas = lerArquivoTexto(c.pasta / (std::string(codigo) + "202003.vrt")).linhas;
        EXPECT_EQ(linhas.size(), 5u);
        if (linhas.size() > 5) ADD_FAILURE() << linhas[5];
    }
}

}  // namespace
}  // namespace orbe::teste
