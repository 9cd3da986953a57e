// O relatório de críticas: a página inteira das duas variantes, o escape dos valores, o
// logotipo e os erros de gravação e de conversão.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "results/arquivo_criticas.h"
#include "results/relatorio.h"

namespace orbe::teste {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// As linhas da página (cada uma terminada por CR LF), em UTF-8.
std::vector<std::string> emUtf8(const std::string& pagina) {
    std::vector<std::string> u;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = pagina.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        u.push_back(utf8DeWin1252(pagina.substr(inicio, fim - inicio)));
    EXPECT_EQ(inicio, pagina.size()) << "o fim da página não termina em CR LF";
    return u;
}

std::vector<std::string> cabecalhoPagina(const char* titulo, const char* superintendencia, const char* aeroporto,
                                         const char* mes, const char* momento, const char* registros,
                                         const char* erros) {
    return {"<html>", "<head>", "<meta charset=\"windows-1252\">",
            std::string("<title>") + titulo + " - Relatório de Crítica Arquivo Recebido</title>", "</head>", "<body>",
            "<center>", "<img src=\"orbe.jpg\"><p>", superintendencia, "<br>TESSIN<p>",
            "<u>VRT - PESQUISA DE SATISFAÇÃO DOS PASSAGEIROS</u><p>",
            "<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr>", "<td><li>Aeroporto: <b>",
            std::string(aeroporto) + "</b></li>", "<li>Mês de Referência: <b>", std::string(mes) + "</b></li>",
            "<li>Data Processamento: <b>", std::string(momento) + "</b></li>", "<li>Quantidade de Registros: <b>",
            std::string(registros) + "</b></li>", "<li>Quantidade de Erros: <b>", std::string(erros) + "</b></li></td>",
            "</tr></table>", "<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"1\">",
            "<tr align=\"center\">"};
}

const std::vector<std::string> kFechamento = {
    "</table><p>", "<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">", "<tr>", "<td>",
    "<p>Brasília, 5 de março de 2020.", "</td>", "</tr>", "</table>", "</body>", "</html>"};

std::vector<std::string> juntar(std::initializer_list<std::vector<std::string>> partes) {
    std::vector<std::string> l;
    for (const auto& p : partes) l.insert(l.end(), p.begin(), p.end());
    return l;
}

DadosRelatorioExecucao dadosSemErro() {
    DadosRelatorioExecucao d;
    d.codigoAeroporto = "SBXX";
    d.mes = MesReferencia("03/2020");
    d.momento = DataHora{Data{2020, 3, 5}, 9, 8, 7, 0};
    d.quantidadeLinhas = 1234;
    d.ierros = 0;
    d.ultimoCsvUtf8 = "/pasta/SBXX_2020_ 03_RESULTADOVRT.csv";
    d.codigoValidacao = "0123456789ABCDEF0123";
    d.hoje = Data{2020, 3, 5};
    return d;
}

// Grade como preencherGrid a deixa, a partir de registros (em UTF-8).
GradeResultados gradeDe(const std::vector<std::string>& registros, const char* erros = "2") {
    std::vector<std::string> l = {"CODIGOGUARDADO123456", "01/03/2020 08:00:00", "1.234", "03/2020", erros};
    for (const std::string& r : registros) l.push_back(win1252DeUtf8(r));
    GradeResultados g;
    preencherGradeDeLinhas(g, l, "x");
    return g;
}

std::vector<std::string> bloco(const char* data, const char* hora, const char* nome, const char* linha,
                               const char* campo, const char* analise) {
    return {"<tr>",
            "<td width=\"330\">Data da Pesquisa: ", std::string(data) + "<br>",
            "Horário da Pesquisa: ", std::string(hora) + "<br>",
            "Nome do Pesquisador: ", std::string(nome) + "<br>",
            "Número da Linha: ", std::string(linha) + "</td>",
            "<td width=\"130\"><center>", std::string(campo) + "</center></td>",
            "<td width=\"300\">", std::string(analise) + "</td>",
            "</tr>"};
}

const std::vector<std::string> kTituloTabela = {"<td width=\"330\">REGISTRO</td>", "<td width=\"130\">CAMPO</td>",
                                                "<td width=\"340\">CRÍTICA</td>", "</tr>"};

TEST(RelatorioExecucao, PaginaSemErroLinhaALinha) {
    EXPECT_EQ(emUtf8(paginaRelatorioExecucao(dadosSemErro(), GradeResultados{})),
              juntar({cabecalhoPagina("HVL", "VELMAR - KOL", "SBXX", "03/2020", "05/03/2020 09:08:07", "1.234", "0"),
                      {"<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo ",
                       "/pasta/SBXX_2020_ 03_RESULTADOVRT.csv.", " Foi gerado o código de validação abaixo:",
                       "<p>&nbsp<p>&nbsp<p>Código de Validação<p>",
                       "<h1>ORBE-0123456789ABCDEF0123</h1><p>&nbsp<p>&nbsp</td>", "</tr>"},
                      kFechamento}));
}

TEST(RelatorioExecucao, ComCriticasUmBlocoPorLinhaDaGrade) {
    DadosRelatorioExecucao d = dadosSemErro();
    d.ierros = 1234;
    GradeResultados g = gradeDe({"15/03/2020;09:30;Ana;2;GENERO;Valor [X] não esperado para sexo.",
                                 "31/03/2020;;;1;AEROPORTO ;Cabeçalho"});
    EXPECT_EQ(emUtf8(paginaRelatorioExecucao(d, g)),
              juntar({cabecalhoPagina("HVL", "VELMAR - KOL", "SBXX", "03/2020", "05/03/2020 09:08:07", "1.234", "1.234"),
                      kTituloTabela, bloco("15/03/2020", "09:30", "Ana", "2", "GENERO", "Valor [X] não esperado para sexo."),
                      bloco("31/03/2020", "", "", "1", "AEROPORTO ", "Cabeçalho"), kFechamento}));
}

TEST(RelatorioExecucao, ValoresEscapadosTextosFixosNao) {
    DadosRelatorioExecucao d = dadosSemErro();
    d.codigoAeroporto = "S<B>";
    d.mes = MesReferencia("0\"/2020");
    d.ultimoCsvUtf8 = "/p/a&b.csv";
    d.codigoValidacao = "<x>";
    std::vector<std::string> l = emUtf8(paginaRelatorioExecucao(d, GradeResultados{}));
    EXPECT_EQ(l[13], "S&lt;B&gt;</b></li>");
    EXPECT_EQ(l[15], "0&quot;/2020</b></li>");
    EXPECT_EQ(l[26], "/p/a&amp;b.csv.");
    EXPECT_EQ(l[29], "<h1>ORBE-&lt;x&gt;</h1><p>&nbsp<p>&nbsp</td>");

    d.ierros = 1;
    GradeResultados g = gradeDe({"<script>alert(1)</script>;h&m;\"p\";2;C;Valor [<b>] x & y"});
    std::string pagina;
    for (const std::string& linha : emUtf8(paginaRelatorioExecucao(d, g))) pagina += linha + "\n";
    EXPECT_EQ(pagina.find("<script>"), std::string::npos);
    EXPECT_NE(pagina.find("&lt;script&gt;alert(1)&lt;/script&gt;<br>\n"), std::string::npos);
    EXPECT_NE(pagina.find("h&amp;m<br>\n"), std::string::npos);
    EXPECT_NE(pagina.find("&quot;p&quot;<br>\n"), std::string::npos);
    EXPECT_NE(pagina.find("Valor [&lt;b&gt;] x &amp; y</td>\n"), std::string::npos);
}

// A página é windows-1252: um caminho com o que a página não tem vai por referências numéricas,
// escapado uma vez só, e o navegador mostra o nome inteiro em vez de "?".
TEST(RelatorioExecucao, CaminhoForaDoWindows1252PorReferenciasNumericas) {
    DadosRelatorioExecucao d = dadosSemErro();
    d.ultimoCsvUtf8 = "/Łódź 東京/Ação & <1>.csv";
    const std::string pagina = paginaRelatorioExecucao(d, GradeResultados{});
    EXPECT_NE(pagina.find("\r\n/&#321;\xF3" "d&#378; &#26481;&#20140;/A\xE7\xE3o &amp; &lt;1&gt;.csv.\r\n"),
              std::string::npos);
    EXPECT_EQ(pagina.find('?'), std::string::npos);
}

TEST(RelatorioVisualizacao, TabelaDaGradeComValoresDoCabecalhoOculto) {
    GradeResultados g = gradeDe({"15/03/2020;09:30;Ana;2;GENERO;Valor [X]", "d;h;p;3;C;a;b"});
    EXPECT_EQ(emUtf8(paginaRelatorioVisualizacao(g, "SBXX", Data{2020, 3, 5})),
              juntar({cabecalhoPagina("TULM", "VELMAR", "SBXX", "03/2020", "01/03/2020 08:00:00", "1.234", "2"),
                      kTituloTabela, bloco("15/03/2020", "09:30", "Ana", "2", "GENERO", "Valor [X]"),
                      bloco("d", "h", "p", "3", "C", "a;b"), kFechamento}));
}

TEST(RelatorioVisualizacao, SemCriticasMostraOCodigoGuardado) {
    GradeResultados g = gradeDe({}, "0");
    EXPECT_EQ(emUtf8(paginaRelatorioVisualizacao(g, "SBXX", Data{2020, 3, 5})),
              juntar({cabecalhoPagina("TULM", "VELMAR", "SBXX", "03/2020", "01/03/2020 08:00:00", "1.234", "0"),
                      {"<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo", ",",
                       "favor renomeá-lo com o código de validação abaixo e envie-o para a ORBE.",
                       "<p>&nbsp<p>&nbsp<p>Código de Validação<p>",
                       "<h1>ORBE-CODIGOGUARDADO123456</h1><p>&nbsp<p>&nbsp</td>", "</tr>"},
                      kFechamento}));
}

TEST(RelatorioVisualizacao, ContagemQueNaoENumeroEErroDeConversao) {
    for (const char* erros : {"", "dois", "1,5"}) {
        SCOPED_TRACE(erros);
        GradeResultados g = gradeDe({}, erros);
        EXPECT_THROW_MSG(paginaRelatorioVisualizacao(g, "SBXX", Data{2020, 3, 5}),
                         "\"" + std::string(erros) +
                             "\" não é um número inteiro válido (quantidade de erros guardada na grade).");
    }
    GradeResultados nunca;  // grade como a janela nasce: sem cabeçalho
    EXPECT_THROW_MSG(paginaRelatorioVisualizacao(nunca, "SBXX", Data{2020, 3, 5}),
                     "\"\" não é um número inteiro válido (quantidade de registros guardada na grade).");
}

TEST(RelatorioVisualizacao, GravaLogoPaginaEAbre) {
    PastaTemporaria pasta;
    std::ofstream(pasta / "SBXXhvl032020.html") << "anterior";
    std::vector<std::filesystem::path> abertos;
    GradeResultados g = gradeDe({"d;h;p;2;C;a"});
    auto caminho = relatorioVisualizacao(g, pasta.caminho(), "SBXX", "JPEG", Data{2020, 3, 5},
                                         [&](const std::filesystem::path& p) { abertos.push_back(p); });
    ASSERT_TRUE(caminho);
    EXPECT_EQ(*caminho, pasta / "SBXXhvl032020.html");
    EXPECT_EQ(abertos, std::vector<std::filesystem::path>{*caminho});
    std::ifstream logo(pasta / "orbe.jpg", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(logo)), {}), "JPEG");
    std::ifstream pagina(*caminho, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(pagina)), {});
    EXPECT_EQ(bytes.substr(0, 14), "<html>\r\n<head>");
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "</html>\r\n");
    EXPECT_NE(bytes.find("Relat\xF3rio"), std::string::npos);  // windows-1252
}

TEST(RelatorioVisualizacao, LogoSemPermissaoNaoGravaNemAbre) {
    PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "orbe.jpg" / "ocupado");  // nada se grava por cima
    bool abriu = false;
    auto caminho = relatorioVisualizacao(gradeDe({}), pasta.caminho(), "SBXX", "JPEG", Data{2020, 3, 5},
                                         [&](const std::filesystem::path&) { abriu = true; });
    EXPECT_FALSE(caminho);
    EXPECT_FALSE(abriu);
    EXPECT_FALSE(std::filesystem::exists(pasta / "SBXXhvl032020.html"));
    EXPECT_EQ(utf8DeWin1252(mensagemSemPermissao()), "Você não tem permissão para executar esta ação!");
}

TEST(RelatorioExecucao, LogoQueFalhaEIgnoradoPaginaQueFalhaEErro) {
    PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "orbe.jpg" / "ocupado");
    int aberturas = 0;
    auto abrir = [&](const std::filesystem::path&) { ++aberturas; };
    const GradeResultados vazia;
    EXPECT_EQ(relatorioExecucao(pasta.caminho(), dadosSemErro(), criticasDaGrade(vazia), "JPEG", abrir),
              pasta / "SBXXhvl032020.html");
    EXPECT_EQ(aberturas, 1);

    std::filesystem::remove(pasta / "SBXXhvl032020.html");
    std::filesystem::create_directories(pasta / "SBXXhvl032020.html" / "ocupado");
    EXPECT_THROW_MSG(relatorioExecucao(pasta.caminho(), dadosSemErro(), criticasDaGrade(vazia), "JPEG", abrir),
                     AllOf(HasSubstr((pasta / "SBXXhvl032020.html").string()), HasSubstr("o caminho é uma pasta")));
    EXPECT_EQ(aberturas, 1);
}

// A página da execução vem do arquivo de críticas lido aos pedaços; a mesma página sai da
// grade preenchida desse arquivo: abaixo e bem acima de um bloco de gravação, com valores a
// escapar, campos de mais de 255 caracteres, ";" na análise, registros curtos e vazios.
TEST(RelatorioExecucao, DoArquivoAosPoucosIgualAPaginaDaGrade) {
    for (int criticas : {1, 5000}) {
        SCOPED_TRACE(criticas);
        PastaTemporaria pasta;
        std::ofstream(pasta / "SBXXhvl032020.html", std::ios::binary) << "relatório antigo, mais longo que nada";
        DadosRelatorioExecucao d = dadosSemErro();
        d.ierros = criticas;
        std::vector<std::string> linhas = {"", "01/03/2020 08:00:00", "1.234", "03/2020", std::to_string(criticas)};
        for (int i = 0; i < criticas; ++i) {
            std::string r = "15/03/2020;09:30;Ana;" + std::to_string(i + 2) + ";GENERO;Valor [" +
                            (i == criticas / 2 ? "<&>" : "X") + "] não esperado; para sexo.";
            if (i % 7 == 3) r = std::string(300, 'p') + ";;" + std::string(400, 'a');
            if (i % 11 == 5) r = "curto;\"só\"";
            if (i % 13 == 6) r.clear();
            linhas.push_back(win1252DeUtf8(r));
        }
        gravarArquivoCriticas(pasta / "SBXX202003.vrt", linhas);
        ASSERT_EQ(relatorioExecucao(pasta.caminho(), d, criticasDoArquivo(pasta / "SBXX202003.vrt"), "JPEG", {}),
                  pasta / "SBXXhvl032020.html");
        std::ifstream arquivo(pasta / "SBXXhvl032020.html", std::ios::binary);
        const std::string gravado((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        GradeResultados g;
        ASSERT_TRUE(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
        EXPECT_EQ(gravado, paginaRelatorioExecucao(d, g));
    }
}

}  // namespace
}  // namespace orbe::teste
