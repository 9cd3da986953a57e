// Pacotes .xlsx montados na hora: as formas de célula que os produtores usam.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/texto_util.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/xlsx/xlsx_estrutura.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "sheet/xlsx/xlsx_texto.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using teste::PastaTemporaria;
using Tipo = ValorCelula::Tipo;

struct CelulaEsperada {
    const char* ref;
    Tipo tipo;
    const char* textoUtf8;
};

struct Caso {
    const char* nome;
    std::string linhas;
    std::vector<std::string> textos;                     // <si> ... </si> sem o envoltório
    std::vector<std::pair<int, std::string>> formatos;   // estilos 1, 2, ...
    const char* data1904;  // nulo: o sistema de 1900
    std::vector<CelulaEsperada> esperadas;
};

std::vector<Caso> casos() {
    return {
        {"SemReferencias",
         "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>dois</t></is></c><c><v>3</v></c></row>"
         "<row><c><v>4</v></c></row><row r=\"5\"><c><v>5</v></c><c r=\"D5\"><v>6</v></c><c><v>7</v></c></row>"
         "<row><c r=\"B6\"><v>8</v></c></row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Numero, "1"}, {"B1", Tipo::Texto, "dois"}, {"C1", Tipo::Numero, "3"}, {"A2", Tipo::Numero, "4"},
          {"A3", Tipo::Vazio, ""}, {"A5", Tipo::Numero, "5"}, {"B5", Tipo::Vazio, ""}, {"D5", Tipo::Numero, "6"},
          {"E5", Tipo::Numero, "7"}, {"A6", Tipo::Vazio, ""}, {"B6", Tipo::Numero, "8"}}},
        {"TextoEmbutidoComTrechosEFonetica",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Jo</t></r><r><t xml:space=\"preserve\">ão </t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>ジョ</t></rPh><phoneticPr fontId=\"1\"/></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  espaços  </t></is></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t/></is></c></row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Texto, "João "}, {"B1", Tipo::Texto, "  espaços  "}, {"C1", Tipo::Texto, ""}}},
        {"TextosCompartilhadosComTrechosFoneticaEEscapes",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
         "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v> 4 </v></c><c r=\"F1\" t=\"s\"><v>5</v></c></row>",
         {"<t>simples</t>", "<r><t>Ma</t></r><r><rPr><i/></rPr><t>ria</t></r><rPh sb=\"0\" eb=\"2\"><t>マリア</t></rPh>",
          "<t>a_x000D__x000A_b</t>", "<t>_x005F_x0041_ e _x0041_ e _xD83D__xDE00_ e _x41_</t>",
          "<t>Ação &amp; &lt;ok&gt; &#233;&#xE9;</t>", "<t>€ ™ 中</t>"},
         {}, nullptr,
         {{"A1", Tipo::Texto, "simples"}, {"B1", Tipo::Texto, "Maria"}, {"C1", Tipo::Texto, "a\r\nb"},
          {"D1", Tipo::Texto, "_x0041_ e A e ? e _x41_"}, {"E1", Tipo::Texto, "Ação & <ok> éé"},
          {"F1", Tipo::Texto, "€ ™ ?"}}},
        // P1 e Q1: fórmula de texto (t="str") com o <v> vazio é o texto vazio que ela deu,
        // como o programa de planilhas grava =""; não é fórmula sem resultado.
        {"TiposDeValor",
         "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c><c r=\"C1\" t=\"e\"><v>#N/A</v></c>"
         "<c r=\"D1\" t=\"str\"><f>CONCAT(\"a\",\"b\")</f><v>ab</v></c><c r=\"E1\"><f>1/3</f><v>0.33333333333333331</v></c>"
         "<c r=\"F1\" t=\"n\"><v>1E+20</v></c><c r=\"G1\"><v>1.5E-7</v></c><c r=\"H1\"><v>-2.25</v></c>"
         "<c r=\"I1\"><v>0.30000000000000004</v></c><c r=\"J1\"><v>3.0000000000000004</v></c><c r=\"K1\" s=\"0\"/>"
         "<c r=\"L1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"M1\"><v>007</v></c><c r=\"N1\"><v>-0</v></c>"
         "<c r=\"O1\"><v>123456789012345678</v></c><c r=\"P1\" t=\"str\"><f>\"\"</f><v></v></c>"
         "<c r=\"Q1\" t=\"str\"><f>IF(1,\"\",\"x\")</f><v/></c></row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Logico, "True"}, {"B1", Tipo::Logico, "False"}, {"C1", Tipo::Erro, "#N/A"},
          {"D1", Tipo::Texto, "ab"}, {"E1", Tipo::Numero, "0,333333333333333"}, {"F1", Tipo::Numero, "1E20"},
          {"G1", Tipo::Numero, "1,5E-7"}, {"H1", Tipo::Numero, "-2,25"}, {"I1", Tipo::Numero, "0,3"},
          {"J1", Tipo::Numero, "3"}, {"K1", Tipo::Vazio, ""}, {"L1", Tipo::Erro, "#DIV/0!"},
          {"M1", Tipo::Numero, "7"}, {"N1", Tipo::Numero, "0"}, {"O1", Tipo::Numero, "1,23456789012346E17"},
          {"P1", Tipo::Texto, ""}, {"Q1", Tipo::Texto, ""}}},
        {"DatasPorEstilo",
         "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43895</v></c><c r=\"B1\" s=\"2\"><v>43895.5</v></c>"
         "<c r=\"C1\" s=\"3\"><v>0.37847222222222221</v></c><c r=\"D1\" s=\"4\"><v>43895</v></c>"
         "<c r=\"E1\" s=\"5\"><v>1.25</v></c><c r=\"F1\" s=\"6\"><v>43895</v></c><c r=\"G1\" s=\"99\"><v>43895</v></c>"
         "<c r=\"H1\" s=\"7\"><v>43895</v></c></row>",
         {}, {{14, ""}, {22, ""}, {20, ""}, {164, "dd/mm/yyyy;@"}, {165, "[h]:mm"}, {166, "#,##0.00"}, {167, "&quot;d&quot;0"}},
         nullptr,
         {{"A1", Tipo::Data, "05/03/2020"}, {"B1", Tipo::Data, "05/03/2020 12:00:00"}, {"C1", Tipo::Data, "09:05:00"},
          {"D1", Tipo::Data, "05/03/2020"}, {"E1", Tipo::Data, "01/01/1900 06:00:00"}, {"F1", Tipo::Numero, "43895"},
          {"G1", Tipo::Numero, "43895"}, {"H1", Tipo::Numero, "43895"}}},
        // Parte inteira 0 é só hora nos dois sistemas de datas (10:30 digitado numa pasta de 1904).
        {"Datas1904",
         "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42433</v></c><c r=\"B1\" s=\"1\"><v>0.5</v></c><c r=\"C1\"><v>42433</v></c>"
         "<c r=\"D1\" s=\"2\"><v>0.4375</v></c><c r=\"E1\" s=\"2\"><v>0</v></c><c r=\"F1\" s=\"1\"><v>42433.4375</v></c>"
         "<c r=\"G1\" s=\"1\"><v>1</v></c></row>",
         {}, {{22, ""}, {164, "hh:mm"}}, "1",
         {{"A1", Tipo::Data, "05/03/2020"}, {"B1", Tipo::Data, "12:00:00"}, {"C1", Tipo::Numero, "42433"},
          {"D1", Tipo::Data, "10:30:00"}, {"E1", Tipo::Data, "00:00:00"}, {"F1", Tipo::Data, "05/03/2020 10:30:00"},
          {"G1", Tipo::Data, "02/01/1904"}}},
        // O atributo booleano do XML também se escreve "true".
        {"Datas1904Verdadeiro", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42433</v></c></row>", {}, {{22, ""}}, "true",
         {{"A1", Tipo::Data, "05/03/2020"}}},
        // O sistema de 1900 conta o 29/02/1900 que não houve: 1 a 59 são 01/01 a 28/02/1900,
        // e o 60, que não é data, fica o texto que o programa de planilhas mostra.
        {"DatasAntesDeMarcoDe1900",
         "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>10.63</v></c>"
         "<c r=\"C1\" s=\"1\"><v>59</v></c><c r=\"D1\" s=\"1\"><v>60</v></c><c r=\"E1\" s=\"2\"><v>60.5</v></c>"
         "<c r=\"F1\" s=\"1\"><v>61</v></c><c r=\"G1\" s=\"2\"><v>59.999999999</v></c>"
         "<c r=\"H1\" s=\"2\"><v>0.5</v></c><c r=\"I1\"><v>60</v></c><c r=\"J1\" t=\"d\"><v>1900-01-10</v></c></row>",
         {}, {{14, ""}, {22, ""}}, nullptr,
         {{"A1", Tipo::Data, "01/01/1900"}, {"B1", Tipo::Data, "10/01/1900 15:07:12"}, {"C1", Tipo::Data, "28/02/1900"},
          {"D1", Tipo::Texto, "29/02/1900"}, {"E1", Tipo::Texto, "29/02/1900 12:00:00"},
          {"F1", Tipo::Data, "01/03/1900"}, {"G1", Tipo::Texto, "29/02/1900"}, {"H1", Tipo::Data, "12:00:00"},
          {"I1", Tipo::Numero, "60"}, {"J1", Tipo::Data, "10/01/1900"}}},
        {"TextoCompartilhadoSemValorEVazio",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v></v></c><c r=\"B1\" t=\"s\"><v/></c><c r=\"C1\" t=\"s\"/>"
         "<c r=\"D1\" t=\"s\">\n  <v>\n  </v>\n</c><c r=\"E1\"><v>5</v></c></row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Vazio, ""}, {"B1", Tipo::Vazio, ""}, {"C1", Tipo::Vazio, ""}, {"D1", Tipo::Vazio, ""},
          {"E1", Tipo::Numero, "5"}}},
        {"DataIso",
         "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2020-03-15</v></c><c r=\"B1\" t=\"d\"><v>2020-03-15T09:05:00</v></c></row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Data, "15/03/2020"}, {"B1", Tipo::Data, "15/03/2020 09:05:00"}}},
        {"MarcacaoEntreAsCelulas",
         "<!-- comentário --><row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\">\n  <?pi dentro?>\n"
         "  <c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<cdata> & ]]>mais &#x41;&#66;&quot;&apos;</t></is></c>\n"
         "  <c r=\"B1\"><!-- x --><v>4<!-- y -->2</v></c>\n"
         "  <c r='C1' t='inlineStr'><is><t>linha1\r\nlinha2</t></is></c><extLst><ext uri=\"x\"><c r=\"Z9\"><v>9</v></c></ext></extLst>"
         "</row>",
         {}, {}, nullptr,
         {{"A1", Tipo::Texto, "<cdata> & mais AB\"'"}, {"B1", Tipo::Numero, "42"}, {"C1", Tipo::Texto, "linha1\nlinha2"},
          {"Z9", Tipo::Vazio, ""}}},
    };
}

class CasosXlsx : public ::testing::TestWithParam<Caso> {};

TEST_P(CasosXlsx, CadaCelulaTemOValorEOTextoEsperados) {
    const Caso& caso = GetParam();
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", teste::planilhaXml(caso.linhas)});
    if (!caso.textos.empty()) p.textos = teste::textosXml(caso.textos);
    if (!caso.formatos.empty()) p.estilos = teste::estilosXml(caso.formatos);
    p.data1904 = caso.data1904;
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    for (const auto& e : caso.esperadas) {
        int linha = 0, coluna = 0;
        ASSERT_TRUE(lerReferenciaCelula(e.ref, linha, coluna));
        std::string esperado = win1252DeUtf8(e.textoUtf8);
        EXPECT_EQ(pasta->texto(linha, coluna), esperado) << e.ref;
        ValorCelula v = pasta->valor(linha, coluna);
        EXPECT_EQ(v.tipo, e.tipo) << e.ref;
        EXPECT_EQ(paraTexto(v), esperado) << e.ref;
    }
}

INSTANTIATE_TEST_SUITE_P(Formas, CasosXlsx, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(CasosXlsx, PrefixosDeEspacoDeNomes) {
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back(
        {"Pesquisa",
         std::string("<x:worksheet xmlns:x=\"") + teste::kNsPrincipal +
             "\"><x:sheetData><x:row x:r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\"><x:v>2.5</x:v></x:c>"
             "</x:row></x:sheetData></x:worksheet>"});
    p.textos = std::string("<x:sst xmlns:x=\"") + teste::kNsPrincipal + "\"><x:si><x:t>prefixado</x:t></x:si></x:sst>";
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    EXPECT_EQ(pasta->texto(1, 1), "prefixado");
    EXPECT_EQ(pasta->texto(1, 2), "2,5");
}

// Folhas de diálogo e de macro também têm <sheetData> com células, mas não são planilhas.
TEST(CasosXlsx, GraficosDialogosEMacrosNaoSaoPlanilhasEAPrimeiraPlanilhaEAPrimeiraDeCelulas) {
    const std::string celula = "<sheetData><row r=\"1\"><c r=\"A1\"><v>9</v></c></row></sheetData>";
    const std::string nsMacro = "http://schemas.microsoft.com/office/2006/relationships/";
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Gráfico1", "<chartsheet/>", "chartsheet"});
    p.folhas.push_back({"Diálogo1", std::string("<dialogsheet xmlns=\"") + teste::kNsPrincipal + "\">" + celula +
                                         "</dialogsheet>", "dialogsheet"});
    const std::string macro = "<xm:macrosheet xmlns=\"" + std::string(teste::kNsPrincipal) +
                              "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" + celula +
                              "</xm:macrosheet>";
    p.folhas.push_back({"Macro1", macro, nsMacro + "xlMacrosheet"});
    p.folhas.push_back({"Macro2", macro, nsMacro + "xlIntlMacrosheet"});
    p.folhas.push_back({"Dados", teste::planilhaXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
    p.folhas.push_back({"Outra", teste::planilhaXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")});
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    ASSERT_EQ(pasta->quantidadePlanilhas(), 2);
    EXPECT_EQ(pasta->nomePlanilha(1), "Dados");
    EXPECT_EQ(pasta->nomePlanilha(2), "Outra");
    EXPECT_EQ(pasta->texto(1, 1), "1");
}

// O nome com o que o windows-1252 não tem: "?" para as regras, o original para a cópia CSV.
TEST(CasosXlsx, NomeDePlanilhaForaDoWindows1252) {
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", teste::planilhaXml("")});
    p.folhas.push_back({"\xE6\x9D\xB1\xE4\xBA\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA", teste::planilhaXml("")});  // 東京 Łódź
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    EXPECT_EQ(pasta->nomePlanilha(2), "?? ?\xF3" "d?");
    EXPECT_EQ(pasta->nomePlanilhaUtf8(2), "\xE6\x9D\xB1\xE4\xBA\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA");
}

// A ordem de leitura da validação: cabeçalho, contagem até a primeira linha vazia,
// cabeçalho de novo, as linhas em frente; e, fora dela, voltar atrás.
TEST(CasosXlsx, LinhasEmQualquerOrdemDaoOMesmoResultado) {
    std::string linhas;
    for (int l = 1; l <= 40; ++l) {
        if (l == 20) continue;  // lacuna
        linhas += "<row r=\"" + std::to_string(l) + "\"><c r=\"A" + std::to_string(l) + "\"><v>" +
                  std::to_string(l * 10) + "</v></c><c r=\"C" + std::to_string(l) + "\" t=\"inlineStr\"><is><t>t" +
                  std::to_string(l) + "</t></is></c></row>";
    }
    PastaTemporaria tmp;
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, linhas));
    auto esperadoA = [](int l) { return l == 20 || l > 40 ? std::string() : std::to_string(l * 10); };
    auto esperadoC = [](int l) { return l == 20 || l > 40 ? std::string() : concatenar({"t", std::to_string(l)}); };
    std::vector<int> ordem = {1, 2, 3, 19, 20, 21, 1, 2, 2, 20, 19, 41, 100, 1, 40, 5, 39, 1048576, 3};
    for (int l : ordem) {
        EXPECT_EQ(pasta->texto(l, 1), esperadoA(l)) << l;
        EXPECT_EQ(pasta->texto(1, 1), "10");
        EXPECT_EQ(pasta->texto(l, 3), esperadoC(l)) << l;
        EXPECT_EQ(pasta->texto(l, 2), "") << l;
    }
    EXPECT_EQ(pasta->texto(0, 1), "");
    EXPECT_EQ(pasta->texto(1, 0), "");
    EXPECT_EQ(pasta->texto(1, 16385), "");
}

TEST(CasosXlsx, TextoDaLinhaUmContinuaValidoAoLerOutrasLinhas) {
    PastaTemporaria tmp;
    auto pasta = abrirXlsx(teste::montarXlsx(
        tmp, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>cabeçalho longo o bastante para sair do SSO</t></is></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>outra linha, também longa, de propósito</t></is></c></row>"));
    std::string_view cabecalho = pasta->texto(1, 1);
    EXPECT_EQ(pasta->texto(2, 1), win1252DeUtf8("outra linha, também longa, de propósito"));
    EXPECT_EQ(cabecalho, win1252DeUtf8("cabeçalho longo o bastante para sair do SSO"));
}

TEST(CasosXlsx, PlanilhaSemLinhasOuSemDadosEVazia) {
    for (const std::string& xml :
         {std::string("<worksheet xmlns=\"") + teste::kNsPrincipal + "\"/>",
          std::string("<worksheet xmlns=\"") + teste::kNsPrincipal + "\"><sheetData/></worksheet>",
          teste::planilhaXml("<row r=\"3\"/>")}) {
        PastaTemporaria tmp;
        teste::PacoteTeste p;
        p.folhas.push_back({"Vazia", xml});
        auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
        EXPECT_EQ(pasta->texto(1, 1), "") << xml;
        EXPECT_EQ(pasta->texto(3, 1), "") << xml;
        EXPECT_EQ(pasta->valor(2, 2).tipo, Tipo::Vazio) << xml;
        pasta->salvarCsv(1, tmp / "vazia.csv");
        EXPECT_EQ(teste::lerBytes(tmp / "vazia.csv"), "") << xml;
    }
}

}  // namespace
}  // namespace orbe::planilha

namespace orbe::planilha {
namespace {

// .xlsm: o mesmo pacote com macros (vbaProject.bin) e relações que não são planilhas.
TEST(CasosXlsx, PastaComMacrosLeComoXlsx) {
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", teste::planilhaXml("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>")});
    auto partes = teste::partesDoPacote(p);
    partes.emplace_back("xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0", 4) + std::string(100, '\0'));
    for (auto& [nome, conteudo] : partes)
        if (nome == "xl/_rels/workbook.xml.rels")
            conteudo.insert(conteudo.rfind("</Relationships>"),
                            "<Relationship Id=\"rIdV\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
                            "vbaProject\" Target=\"vbaProject.bin\"/>");
    teste::gravarZip(tmp / "macros.xlsm", partes);
    auto pasta = abrirXlsx(tmp / "macros.xlsm");
    EXPECT_EQ(pasta->quantidadePlanilhas(), 1);
    EXPECT_EQ(pasta->texto(1, 1), "5");
}

}  // namespace
}  // namespace orbe::planilha

namespace orbe::planilha {
namespace {

// A cópia CSV de outra planilha no meio da leitura da primeira não a atrapalha.
TEST(CasosXlsx, CopiaDeOutraPlanilhaNoMeioDaLeitura) {
    std::string linhas, outras;
    for (int l = 1; l <= 300; ++l) {
        linhas += "<row r=\"" + std::to_string(l) + "\"><c><v>" + std::to_string(l) + "</v></c></row>";
        outras += "<row><c t=\"inlineStr\"><is><t>o" + std::to_string(l) + "</t></is></c></row>";
    }
    PastaTemporaria tmp;
    teste::PacoteTeste p;
    p.folhas.push_back({"Primeira", teste::planilhaXml(linhas)});
    p.folhas.push_back({"Segunda", teste::planilhaXml(outras)});
    auto pasta = abrirXlsx(teste::montarXlsx(tmp, p));
    EXPECT_EQ(pasta->texto(150, 1), "150");
    pasta->salvarCsv(2, tmp / "segunda.csv");
    pasta->salvarCsv(1, tmp / "primeira.csv");
    EXPECT_EQ(pasta->texto(151, 1), "151");
    EXPECT_EQ(pasta->texto(300, 1), "300");
    std::string segunda = teste::lerBytes(tmp / "segunda.csv");
    EXPECT_EQ(segunda.substr(0, 8), "o1\r\no2\r\n");
    EXPECT_EQ(segunda.substr(segunda.size() - 6), "o300\r\n");
    EXPECT_EQ(teste::lerBytes(tmp / "primeira.csv").substr(0, 9), "1\r\n2\r\n3\r\n");
}

}  // namespace
}  // namespace orbe::planilha


namespace orbe::planilha {
namespace {

TEST(CasosXlsx, AlvosDeRelacaoResolvidos) {
    const std::vector<std::tuple<std::string, std::string, std::string>> casos = {
        {"xl/", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/", "/xl/worksheets/a.xml", "xl/worksheets/a.xml"},
        {"xl/", "../x.xml", "x.xml"},
        {"xl/", "./worksheets//a.xml", "xl/worksheets/a.xml"},
        {"xl/sub/", "../../../fora.xml", "fora.xml"},
        {"xl/", "worksheets/Folha%20Um%2exml", "xl/worksheets/Folha Um.xml"},
        {"xl/", "a%2/b%zz%", "xl/a%2/b%zz%"},  // "%" sem dois algarismos fica
        {"xl/", "worksheets/%2E%2E/x.xml", "xl/x.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
    };
    for (const auto& [pasta, alvo, esperado] : casos) EXPECT_EQ(resolverAlvo(pasta, alvo), esperado) << alvo;
}

// Como gravam outras ferramentas: a relação aponta para xl/SharedStrings.xml e a parte é
// xl/sharedStrings.xml; as entradas do zip com "\\" (ferramentas do Windows); o alvo com "%20".
TEST(CasosXlsx, PartesPorNomeSemMaiusculasComBarraInvertidaEAlvoPercentual) {
    const std::string ns = teste::kNsPrincipal, rel = teste::kNsRelacoes;
    const std::string pacote = "http://schemas.openxmlformats.org/package/2006/relationships";
    PastaTemporaria tmp;
    teste::gravarZip(
        tmp / "outra_ferramenta.xlsx",
        {{"_rels\\.rels", "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"r1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"XL/Workbook.xml\"/></Relationships>"},
         {"xl\\workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"Pesquisa\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>"},
         {"xl\\_rels\\workbook.xml.rels",
          "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"a\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/Folha%20Um.xml\"/><Relationship Id=\"b\" Type=\"" + rel +
              "/sharedStrings\" Target=\"SharedStrings.xml\"/></Relationships>"},
         {"xl\\worksheets\\Folha Um.xml",
          teste::planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>")},
         {"xl/sharedStrings.xml", teste::textosXml({"<t>item_8</t>", "<t>item_9</t>"})}});
    auto pasta = abrirPastaTrabalho(tmp / "outra_ferramenta.xlsx");
    EXPECT_EQ(pasta->texto(1, 1), "item_8");
    EXPECT_EQ(pasta->texto(1, 2), "item_9");
}

// A pasta fora de xl/, achada pela relação officeDocument, com alvos relativos a ela; uma
// relação officeDocument externa (um endereço fora do pacote) não é seguida.
TEST(CasosXlsx, PastaDeTrabalhoEmOutroLugar) {
    const std::string ns = teste::kNsPrincipal, rel = teste::kNsRelacoes;
    const std::string pacote = "http://schemas.openxmlformats.org/package/2006/relationships";
    PastaTemporaria tmp;
    teste::gravarZip(
        tmp / "outro.xlsx",
        {{"_rels/.rels", "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"r0\" Type=\"" + rel +
                             "/officeDocument\" Target=\"https://exemplo.invalid/livro.xlsx\" TargetMode=\"External\"/>"
                             "<Relationship Id=\"r1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"/dados/livro.xml\"/></Relationships>"},
         {"dados/livro.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"Única\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>"},
         {"dados/_rels/livro.xml.rels",
          "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"a\" Type=\"" + rel +
              "/worksheet\" Target=\"folhas/f.xml\"/><Relationship Id=\"b\" Type=\"" + rel +
              "/sharedStrings\" Target=\"../comum/textos.xml\"/></Relationships>"},
         {"dados/folhas/f.xml", teste::planilhaXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
         {"comum/textos.xml", teste::textosXml({"<t>achou</t>"})}});
    auto pasta = abrirXlsx(tmp / "outro.xlsx");
    EXPECT_EQ(pasta->nomePlanilha(1), "\xDAnica");
    EXPECT_EQ(pasta->texto(1, 1), "achou");
}

}  // namespace
}  // namespace orbe::planilha
