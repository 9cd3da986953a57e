// Pacotes .xlsx defeituosos ou hostis: sempre um orbe::Erro claro, nunca uma queda.

#include <gtest/gtest.h>

#include <functional>

#include "base/erro.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using teste::PastaTemporaria;

using teste::mensagemDe;

// Lê a planilha como a validação: linhas em frente, colunas 1..50.
void lerTudo(PastaTrabalho& pasta) {
    for (int l = 1; l <= 20; ++l)
        for (int c = 1; c <= 50; ++c) pasta.texto(l, c);
}

std::string profundo(int niveis) {
    std::string s;
    for (int i = 0; i < niveis; ++i) s += "<a>";
    for (int i = 0; i < niveis; ++i) s += "</a>";
    return s;
}

const std::string kDoctype =
    "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>";

struct Recusa {
    const char* nome;
    teste::PacoteTeste pacote;
    std::vector<std::string> trechos;  // o que a mensagem tem de dizer
};

teste::PacoteTeste umaPlanilha(const std::string& xml, const std::string& textos = {}) {
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", xml});
    p.textos = textos;
    return p;
}

std::vector<Recusa> recusas() {
    using teste::planilhaXml;
    std::vector<Recusa> r;
    r.push_back({"DoctypeNaPlanilha",
                 umaPlanilha(kDoctype + "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
                                        "</sheetData></worksheet>"),
                 {"planilha \"Pesquisa\"", "DOCTYPE"}});
    r.push_back({"DoctypeNosTextos",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                             kDoctype + "<sst><si><t>&b;</t></si></sst>"),
                 {"xl/sharedStrings.xml", "DOCTYPE"}});
    r.push_back({"AninhamentoProfundoNaPlanilha",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + profundo(100000))),
                 {"planilha \"Pesquisa\"", "aninhamento passa de 256"}});
    r.push_back({"AninhamentoProfundoNosEstilos", [] {
                     auto p = umaPlanilha(planilhaXml(""));
                     p.estilos = "<styleSheet>" + profundo(100000) + "</styleSheet>";
                     return p;
                 }(),
                 {"xl/styles.xml", "aninhamento passa de 256"}});
    r.push_back({"ColunaAlemDeXFD", umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
                 {"planilha \"Pesquisa\"", "XFE1", "XFD1048576"}});
    r.push_back({"LinhaAlemDoLimiteNaCelula",
                 umaPlanilha(planilhaXml("<row><c r=\"A1048577\"><v>1</v></c></row>")),
                 {"A1048577", "XFD1048576"}});
    r.push_back({"LinhaAlemDoLimite", umaPlanilha(planilhaXml("<row r=\"1048577\"><c><v>1</v></c></row>")),
                 {"1048577", "1048576"}});
    r.push_back({"ReferenciaMalformada", umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")),
                 {"\"1A\"", "inválida"}});
    r.push_back({"TextoCompartilhadoSemATabela",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")),
                 {"planilha \"Pesquisa\", célula A1", "não tem a tabela de textos compartilhados"}});
    r.push_back({"TextoCompartilhadoComARelacaoSemAParte", [] {
                     auto p = umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
                     p.relacaoTextosSemParte = true;
                     return p;
                 }(),
                 {"célula A1", "não tem a tabela de textos compartilhados"}});
    r.push_back({"IndiceDeTextoForaDaTabela",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                         "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>2</v></c></row>"),
                             teste::textosXml({"<t>a</t>", "<t>b</t>"})),
                 {"planilha \"Pesquisa\", célula B2", "índice de texto compartilhado 2", "(2 textos)"}});
    r.push_back({"IndiceDeTextoInvalido",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"C1\" t=\"s\"><v>-1</v></c></row>"),
                             teste::textosXml({"<t>a</t>"})),
                 {"célula C1", "\"-1\""}});
    r.push_back({"NumeroInvalido", umaPlanilha(planilhaXml("<row r=\"3\"><c r=\"AH3\"><v>12,5</v></c></row>")),
                 {"planilha \"Pesquisa\", célula AH3", "\"12,5\""}});
    r.push_back({"TipoDesconhecido", umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>")),
                 {"célula A1", "\"zz\""}});
    r.push_back({"LinhasForaDeOrdem",
                 umaPlanilha(planilhaXml("<row r=\"5\"><c><v>1</v></c></row><row r=\"3\"><c><v>1</v></c></row>")),
                 {"a linha 3 vem depois da linha 5"}});
    r.push_back({"LinhaRepetida",
                 umaPlanilha(planilhaXml("<row r=\"2\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>")),
                 {"a linha 2 aparece duas vezes"}});
    // Fórmula sem o resultado guardado (scripts que gravam só a fórmula): o sistema não a
    // calcula, e lê-la como vazia encurtaria a contagem de linhas.
    const std::string kSalvar = "abra a pasta de trabalho no programa de planilhas e salve-a antes de validar.";
    r.push_back({"FormulaSemValor", umaPlanilha(planilhaXml("<row r=\"2\"><c r=\"B2\"><f>SUM(A1:A3)</f></c></row>")),
                 {"planilha \"Pesquisa\", célula B2: a fórmula \"=SUM(A1:A3)\" não tem o resultado guardado", kSalvar}});
    r.push_back({"FormulaComValorVazio",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><f>A1*2</f><v/></c></row>")),
                 {"célula C1: a fórmula \"=A1*2\"", kSalvar}});
    r.push_back({"FormulaDeTextoSemValor",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>B1&amp;\"x\"</f></c></row>")),
                 {"célula A1: a fórmula \"=B1&\"x\"\"", kSalvar}});
    r.push_back({"FormulaLogicaComValorVazio",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"D1\" t=\"b\"><f>1&gt;0</f><v></v></c></row>")),
                 {"célula D1: a fórmula \"=1>0\"", kSalvar}});
    r.push_back({"FormulaCompartilhadaSemValor",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2</f><v>2</v></c></row>"
                                         "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/></c></row>")),
                 {"célula B2: a fórmula compartilhada com a célula B1 não tem o resultado guardado", kSalvar}});
    r.push_back({"FormulaLongaSemValorNumaLinhaSo",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\"><f>IF(B1=1,\n" + std::string(300, '1') + ")</f></c></row>")),
                 {"célula A1: a fórmula \"=IF(B1=1, 111", "1111…\" não tem", kSalvar}});
    r.push_back({"CelulaEmOutraLinha", umaPlanilha(planilhaXml("<row r=\"2\"><c r=\"A3\"><v>1</v></c></row>")),
                 {"célula A3", "dentro da linha 2"}});
    r.push_back({"XmlSemFechar", umaPlanilha("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"),
                 {"planilha \"Pesquisa\"", "XML malformado"}});
    r.push_back({"XmlComTagCruzada", umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>")),
                 {"planilha \"Pesquisa\"", "</c> fecha <v>"}});
    r.push_back({"EntidadeDesconhecida",
                 umaPlanilha(planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>")),
                 {"entidade desconhecida &nbsp;"}});
    return r;
}

class RecusasXlsx : public ::testing::TestWithParam<Recusa> {};

TEST_P(RecusasXlsx, DaUmErroClaroNomeandoOArquivo) {
    const Recusa& caso = GetParam();
    PastaTemporaria tmp;
    auto caminho = teste::montarXlsx(tmp, caso.pacote);
    std::string m = mensagemDe([&] {
        auto pasta = abrirXlsx(caminho);
        lerTudo(*pasta);
    });
    EXPECT_NE(m.find(caminho.string()), std::string::npos) << m;
    for (const auto& t : caso.trechos) EXPECT_NE(m.find(t), std::string::npos) << "falta \"" << t << "\" em: " << m;
}

INSTANTIATE_TEST_SUITE_P(Casos, RecusasXlsx, ::testing::ValuesIn(recusas()),
                         [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

const std::string kIlegivel = "não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb, .xls ou .ods).";

TEST(RecusasXlsx, EstruturaQuebradaDaArquivoIlegivelAoAbrir) {
    PastaTemporaria tmp;
    struct Caso {
        const char* nome;
        teste::Partes partes;
        std::string trecho;
    };
    teste::PacoteTeste semParte;
    semParte.folhas.push_back({"Sumida", ""});  // a relação aponta para uma parte que não existe
    teste::PacoteTeste soGrafico;
    soGrafico.folhas.push_back({"Gráfico", "<chartsheet/>", "chartsheet"});
    auto semRelacao = teste::partesDoPacote(umaPlanilha(teste::planilhaXml("")));
    for (auto& [nome, conteudo] : semRelacao)
        if (nome == "xl/_rels/workbook.xml.rels")
            conteudo = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    std::vector<Caso> casos = {
        {"sem_parte.xlsx", teste::partesDoPacote(semParte), "\"Sumida\" aponta para a parte worksheets/sheet1.xml"},
        {"sem_relacao.xlsx", semRelacao, "não tem a relação rId1"},
        {"so_grafico.xlsx", teste::partesDoPacote(soGrafico), "não tem nenhuma planilha"},
        {"sem_pasta.xlsx", {{"[Content_Types].xml", "<Types/>"}, {"xl/worksheets/sheet1.xml", "<worksheet/>"}},
         "Falta a parte xl/workbook.xml"},
        {"pasta_malformada.xlsx", {{"xl/workbook.xml", "<workbook><sheets>"}}, "A parte xl/workbook.xml: XML malformado"},
    };
    for (const auto& c : casos) {
        auto caminho = tmp / c.nome;
        teste::gravarZip(caminho, c.partes);
        std::string m = mensagemDe([&] { abrirXlsx(caminho); });
        EXPECT_NE(m.find(caminho.string()), std::string::npos) << m;
        EXPECT_NE(m.find(kIlegivel), std::string::npos) << m;
        EXPECT_NE(m.find(c.trecho), std::string::npos) << c.nome << ": " << m;
    }
}

// Contagens declaradas enormes não viram alocação: a leitura segue normal.
TEST(RecusasXlsx, ContagensDeclaradasNaoSaoUsadasParaAlocar) {
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", std::string("<worksheet xmlns=\"") + teste::kNsPrincipal +
                                        "\"><dimension ref=\"A1:XFD1048576\"/><sheetData>"
                                        "<row r=\"1\" spans=\"1:16384\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                        "</sheetData></worksheet>"});
    p.textos = std::string("<sst xmlns=\"") + teste::kNsPrincipal +
               "\" count=\"1000000000\" uniqueCount=\"1000000000\"><si><t>único</t></si></sst>";
    p.estilos = std::string("<styleSheet xmlns=\"") + teste::kNsPrincipal +
                "\"><numFmts count=\"1000000000\"/><cellXfs count=\"1000000000\"><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    EXPECT_EQ(pasta->texto(1, 1), "\xFAnico");
    EXPECT_EQ(pasta->texto(1048576, 16384), "");
}

// A mesma recusa de bomba do zip chega pela pasta, nomeando a parte.
TEST(RecusasXlsx, PlanilhaQueDescompactaAlemDoLimite) {
    PastaTemporaria tmp;
    std::string comentarios;
    while (comentarios.size() < (3u << 20)) comentarios += "<!--x-->";
    auto caminho = teste::montarXlsx(tmp, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + comentarios);
    LimitesZip limites;
    limites.bytesPorParte = 1u << 20;
    auto pasta = abrirXlsx(caminho, limites);
    EXPECT_EQ(pasta->texto(1, 1), "1");
    std::string m = mensagemDe([&] { pasta->texto(2, 1); });
    EXPECT_NE(m.find(kIlegivel), std::string::npos) << m;
    EXPECT_NE(m.find("xl/worksheets/sheet1.xml passa de 1 MiB"), std::string::npos) << m;
}

}  // namespace
}  // namespace orbe::planilha

namespace orbe::planilha {
namespace {

// Um valor ilegível é erro só da sua célula: as vizinhas e as linhas seguintes continuam
// legíveis, e a célula dá o mesmo erro toda vez que for pedida.
TEST(RecusasXlsx, ErroDeCelulaFicaNaCelula) {
    PastaTemporaria tmp;
    auto caminho = teste::montarXlsx(tmp,
                                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                     "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>7</v></c></row>"
                                     "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>",
                                     teste::textosXml({"<t>cabeçalho</t>"}));
    auto pasta = abrirXlsx(caminho);
    EXPECT_EQ(pasta->texto(1, 1), "cabe\xE7" "alho");
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(pasta->texto(2, 1), "1");
        std::string m = mensagemDe([&] { pasta->texto(2, 2); });
        EXPECT_NE(m.find("planilha \"Pesquisa\", célula B2: o índice de texto compartilhado 7"), std::string::npos) << m;
        EXPECT_NE(mensagemDe([&] { pasta->valor(2, 2); }), "(nenhum erro)");
        EXPECT_EQ(pasta->texto(1, 1), "cabe\xE7" "alho");
    }
    EXPECT_EQ(pasta->texto(3, 1), "3");
    EXPECT_NE(mensagemDe([&] { pasta->salvarCsv(1, tmp / "copia.csv"); }).find("célula B2"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp / "copia.csv"));
}

}  // namespace
}  // namespace orbe::planilha

namespace orbe::planilha {
namespace {

// Linhas ou células fora de ordem (ou repetidas) são recusadas já onde a contagem de linhas
// chega: lida como a execução, de cima para baixo até a primeira linha vazia, a pasta não pode
// parecer vazia nem mais curta do que é.
TEST(RecusasXlsx, LinhasECelulasForaDeOrdemRecusadasOndeAContagemChega) {
    struct Caso {
        const char* nome;
        std::string linhas;
        std::string trecho;
    };
    auto linha = [](int n, const std::string& celulas = {}) {
        return "<row r=\"" + std::to_string(n) + "\">" +
               (celulas.empty() ? "<c><v>" + std::to_string(n) + "</v></c>" : celulas) + "</row>";
    };
    const Caso casos[] = {
        {"linhas decrescentes", linha(3) + linha(2) + linha(1), "a linha 2 vem depois da linha 3"},
        {"linha fora de ordem depois de uma lacuna", linha(1) + linha(2) + linha(4) + linha(3),
         "a linha 3 vem depois da linha 4"},
        {"linha repetida depois de uma lacuna", linha(1) + linha(3) + linha(3), "a linha 3 aparece duas vezes"},
        {"linha repetida", linha(1) + linha(1), "a linha 1 aparece duas vezes"},
        {"células decrescentes", linha(1, "<c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c>"),
         "a célula A1 vem depois da célula C1"},
        {"célula repetida", linha(1, "<c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"B1\"><v>3</v></c>"),
         "a célula B1 aparece duas vezes"},
        {"célula sem referência antes da repetida", linha(1, "<c><v>1</v></c><c r=\"A1\"><v>2</v></c>"),
         "a célula A1 aparece duas vezes"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria tmp;
        auto caminho = teste::montarXlsx(tmp, caso.linhas);
        std::string m = mensagemDe([&] {
            auto pasta = abrirXlsx(caminho);
            for (int l = 1;; ++l) {
                std::string juntas;
                for (int c = 1; c <= 34; ++c) juntas += pasta->texto(l, c);
                if (juntas.empty()) break;
            }
        });
        EXPECT_NE(m.find("O arquivo " + caminho.string() + ", planilha \"Pesquisa\": " + caso.trecho + "."),
                  std::string::npos)
            << m;
    }
}

}  // namespace
}  // namespace orbe::planilha
