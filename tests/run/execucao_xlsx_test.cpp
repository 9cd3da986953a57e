// A execução sobre arquivos .xlsx de verdade, lidos pela camada de planilhas.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "../base/pasta_temporaria.h"
#include "apoio_execucao.h"
#include "md5_teste.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/sistema.h"
#include "planilha_xlsx_teste.h"
#include "run/execucao_validacao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::teste {
namespace {

// Linha de entrevista válida com datas, hora e notas como células tipadas.
std::vector<std::string> linhaTipada() {
    std::vector<std::string> l = linhaValida(5);
    for (int p = 1; p <= 31; ++p) l[static_cast<std::size_t>(p - 1)] = "=n:4";
    l[static_cast<std::size_t>(posicao(5, "dia_voo") - 1)] = "=d:14/03/2020";
    l[static_cast<std::size_t>(posicao(5, "dia_entrevista") - 1)] = "=d:15/03/2020";
    l[static_cast<std::size_t>(posicao(5, "hora_entrevista") - 1)] = "=h:09:30";
    l[static_cast<std::size_t>(posicao(5, "num_voo") - 1)] = "=n:1234";
    return l;
}

class ExecucaoXlsxTeste : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(pasta.caminho());
        janela.planilha = pasta / "pesquisa.xlsx";
    }
    ResultadoExecucao executar() {
        ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
        return execucao.executar();
    }
    PastaTemporaria pasta;
    JanelaGravadora janela;
    RelogioParado relogio{momentoDosTestes()};
};

TEST_F(ExecucaoXlsxTeste, SemErroCopiasCsvCodigoDoMd5ERelatorio) {
    gravarXlsx(janela.planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaTipada(), linhaTipada()}},
                                 {"Dados e Notas", {{"a", "b,c"}, {"", "=n:0,5"}}},
                                 {"a<b<c", {}}});

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas) << janela.mensagens().size();

    std::string codigo = md5Maiusculo(lerBytes(janela.planilha)).substr(0, 20);
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    EXPECT_EQ(linhas, (std::vector<std::string>{codigo, "05/04/2020 10:20:30", "3", "03/2020", "0"}));

    std::string csv = lerBytes(pasta / "SBGR_2020_ 03_RESULTADOVRT.csv");
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")).substr(0, 20), "item_8,item_9,item_1");
    EXPECT_NE(csv.find(",14/03/2020,15/03/2020,09:30:00,Embarque,"), std::string::npos);
    EXPECT_EQ(lerBytes(pasta / "Dados e Notas.csv"), "a,\"b,c\"\r\n,\"0,5\"\r\n");
    EXPECT_EQ(lerBytes(pasta / "abc.csv"), "");

    std::string html = lerBytes(pasta / "SBGRhvl032020.html");
    EXPECT_NE(html.find("<h1>ORBE-" + codigo + "</h1>"), std::string::npos);
    EXPECT_NE(html.find((pasta / "abc.csv").string() + ".\r\n"), std::string::npos);
    EXPECT_TRUE(janela.mensagens().empty());
}

TEST_F(ExecucaoXlsxTeste, CriticasDeCabecalhoEDeLinhaEscapadasNoRelatorio) {
    std::vector<std::string> cab = cabecalhoClasse(5);
    cab[0] = "ITEM_8";     // maiúsculas batem
    cab[1] = "item_9 ";    // branco no fim não bate
    std::vector<std::string> l = linhaTipada();
    l[static_cast<std::size_t>(posicao(5, "nome_pesq") - 1)] = "<script>alert(1)</script>";
    l[static_cast<std::size_t>(posicao(5, "genero") - 1)] = "x";
    l[static_cast<std::size_t>(posicao(5, "empresa_aerea") - 1)] = "AB;C";
    gravarXlsx(janela.planilha, {{"Pesquisa", {cab, l}}});

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);

    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 8u);
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(linhas[4], "3");
    EXPECT_EQ(linhas[5].substr(10), win1252DeUtf8(";;;1;ITEM_9 ;Cabeçalho não está de acordo com a norma vigente."));
    EXPECT_EQ(linhas[6], win1252DeUtf8("15/03/2020;09:30;<script>alert(1)</script>;2;GENERO;Valor [X] não esperado para sexo."));
    EXPECT_EQ(linhas[7].substr(0, 58), "15/03/2020;09:30;<script>alert(1)</script>;2;EMPRESA_AEREA");
    EXPECT_FALSE(std::filesystem::exists(pasta / "SBGR_2020_ 03_RESULTADOVRT.csv"));

    // A análise com ";" fica inteira na coluna 6.
    EXPECT_EQ(janela.gradeValor.celula(3, 6), win1252DeUtf8("Valor [AB;C] não encontrado na base de dados de empresas aéreas."));
    std::string html = lerBytes(pasta / "SBGRhvl032020.html");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;<br>"), std::string::npos);
}

// O que a pasta do programa tem, fora as listas de referência.
std::set<std::string> arquivosGravados(const std::filesystem::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        std::string nome = e.path().filename().string();
        if (!nome.starts_with("vrt") && nome != "pesquisa.xlsx") nomes.insert(nome);
    }
    return nomes;
}

// A cópia da primeira planilha é feita durante a validação: sai igual à que relê a
// planilha (linhas depois da linha em branco, colunas além das da classe), e com críticas
// nenhum arquivo dela fica na pasta.
TEST_F(ExecucaoXlsxTeste, CopiaDaPrimeiraPlanilhaFeitaNaValidacaoSaiInteira) {
    std::vector<std::string> alem = linhaTipada();
    alem.resize(60, "");
    alem[59] = "longe, \"muito\"";
    std::vector<std::vector<std::string>> linhas{cabecalhoClasse(5), linhaTipada(), alem, {}, {"", "depois"}};
    gravarXlsx(janela.planilha, {{"Pesquisa", linhas}});
    // A cópia que relê a planilha, fora da pasta do programa.
    const std::filesystem::path guardada = pasta.caminho().parent_path() / (pasta.caminho().filename().string() + ".csv");
    planilha::abrirPastaTrabalho(janela.planilha)->salvarCsv(1, guardada);

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas);
    const std::string csv = lerBytes(pasta / "SBGR_2020_ 03_RESULTADOVRT.csv");
    EXPECT_EQ(csv, lerBytes(guardada));
    EXPECT_NE(csv.find(",\"longe, \"\"muito\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",depois,"), std::string::npos);
    EXPECT_EQ(arquivosGravados(pasta.caminho()),
              (std::set<std::string>{"SBGR202003.vrt", "SBGR_2020_ 03_RESULTADOVRT.csv", "SBGRhvl032020.html", "orbe.jpg"}));
    std::filesystem::remove(guardada);

    // Crítica numa linha, depois só no cabeçalho: nada da cópia fica.
    const std::vector<std::string> critica = {"SBGR202003.vrt", "SBGRhvl032020.html", "orbe.jpg"};
    linhas[2][static_cast<std::size_t>(posicao(5, "genero") - 1)] = "x";
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso == 0 ? "crítica de linha" : "crítica de cabeçalho");
        if (caso == 1) {
            linhas[2] = linhaTipada();
            linhas[0][3] = "outro";
        }
        std::filesystem::remove(pasta / "SBGR_2020_ 03_RESULTADOVRT.csv");
        gravarXlsx(janela.planilha, {{"Pesquisa", linhas}});
        ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaComCriticas);
        EXPECT_EQ(arquivosGravados(pasta.caminho()), (std::set<std::string>(critica.begin(), critica.end())));
    }
}

// Uma fórmula sem o resultado guardado (o sistema não calcula fórmulas) encerra a execução
// na contagem, com a planilha, a célula e a fórmula; nada fica na pasta do programa, nem o
// temporário da cópia CSV que a leitura já tinha começado.
TEST_F(ExecucaoXlsxTeste, FormulaSemResultadoEncerraSemGravarNada) {
    std::filesystem::copy_file(std::filesystem::path(ORBE_FIXTURES) / "formula_sem_resultado.xlsx", janela.planilha);
    EXPECT_EQ(executar(), ResultadoExecucao::Encerrada);
    std::vector<Evento> m = janela.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].tipo, "erro");
    EXPECT_EQ(m[0].texto, "O arquivo " + janela.planilha.string() +
                              ", planilha \"Pesquisa\", célula B2: a fórmula \"=A2*2\" não tem o resultado guardado no "
                              "arquivo, e o sistema não calcula fórmulas: abra a pasta de trabalho no programa de "
                              "planilhas e salve-a antes de validar.");
    EXPECT_TRUE(arquivosGravados(pasta.caminho()).empty());
}

TEST_F(ExecucaoXlsxTeste, ValorDeErroDaCelulaViraCritica) {
    std::filesystem::copy_file(std::filesystem::path(ORBE_FIXTURES) / "pesquisa_v_excel_erro.xlsx", janela.planilha);
    ASSERT_NE(executar(), ResultadoExecucao::Encerrada);
    bool achou = false;
    for (const std::string& l : lerArquivoTexto(pasta / "SBGR202003.vrt").linhas)
        achou = achou || l.find(";4;ITEM_36;Valor [#N/A] n") != std::string::npos;
    EXPECT_TRUE(achou);
}

// Nomes fora do windows-1252 de ponta a ponta (no Windows passam pelo UTF-16): a pasta do
// programa, a pasta e o nome da planilha. O código sai do MD5 daquele arquivo, e as cópias
// CSV ficam na pasta do programa.
TEST(ExecucaoUnicode, PastasENomeDaPlanilhaForaDoWindows1252) {
    const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";
    const std::string toquio = "\xE6\x9D\xB1\xE4\xBA\xAC";
    PastaTemporaria raiz;
    const auto programa = raiz.caminho() / sistema::caminhoDeUtf8("Programa " + lodz + " " + toquio);
    const auto planilhas = raiz.caminho() / sistema::caminhoDeUtf8(toquio);
    std::filesystem::create_directory(programa);
    std::filesystem::create_directory(planilhas);
    escreverListas(programa);
    JanelaGravadora janela;
    janela.planilha = planilhas / sistema::caminhoDeUtf8("pesquisa " + lodz + ".xlsx");
    gravarXlsx(janela.planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaTipada()}}, {"Dados", {{"a"}}}});
    RelogioParado relogio{momentoDosTestes()};

    ASSERT_EQ(ExecucaoValidacao(janela, programa, relogio).executar(), ResultadoExecucao::ConcluidaSemCriticas)
        << (janela.mensagens().empty() ? std::string() : janela.mensagens()[0].texto);
    EXPECT_EQ(lerArquivoTexto(programa / "SBGR202003.vrt").linhas.at(0),
              md5Maiusculo(lerBytes(janela.planilha)).substr(0, 20));
    EXPECT_EQ(lerBytes(programa / "Dados.csv"), "a\r\n");
    EXPECT_TRUE(std::filesystem::exists(programa / "SBGR_2020_ 03_RESULTADOVRT.csv"));
    EXPECT_TRUE(std::filesystem::exists(programa / "SBGRhvl032020.html"));
}

}  // namespace
}  // namespace orbe::teste
