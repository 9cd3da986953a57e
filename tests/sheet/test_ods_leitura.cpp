// Pastas .ods montadas na hora (libzip): formas de célula, repetições, limites e o
// padrão de leitura da validação.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/ods/ods_pasta.h"
#include "sheet/pasta_trabalho.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

namespace fs = std::filesystem;
using Tipo = ValorCelula::Tipo;

std::string conteudoOds(const std::string& tabelas, const std::string& antes = "") {
    return antes +
           R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" )"
           R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:body><office:spreadsheet>)" +
           tabelas + "</office:spreadsheet></office:body></office:document-content>";
}

fs::path montarOds(const teste::PastaTemporaria& tmp, const std::string& conteudo, const std::string& nome = "t.ods") {
    fs::path caminho = tmp / nome;
    teste::gravarZip(caminho, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", conteudo}});
    return caminho;
}

std::string tabela(const std::string& nome, const std::string& linhas) {
    return "<table:table table:name=\"" + nome + "\">" + linhas + "</table:table>";
}

std::string erroAoLer(const fs::path& caminho, int linha = 1, int coluna = 1) {
    return teste::mensagemDe([&] { abrirPastaTrabalho(caminho)->valor(linha, coluna); });
}

TEST(PastaOds, NomeDePlanilhaForaDoWindows1252) {
    teste::PastaTemporaria tmp;
    auto pasta = abrirPastaTrabalho(
        montarOds(tmp, conteudoOds(tabela("P", "") + tabela("\xE6\x9D\xB1\xE4\xBA\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA", ""))));
    ASSERT_EQ(pasta->quantidadePlanilhas(), 2);
    EXPECT_EQ(pasta->nomePlanilha(2), "?? ?\xF3" "d?");
    EXPECT_EQ(pasta->nomePlanilhaUtf8(2), "\xE6\x9D\xB1\xE4\xBA\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA");
}

TEST(PastaOds, TiposDeValorETextos) {
    teste::PastaTemporaria tmp;
    std::string linha1 =
        R"(<table:table-row>)"
        R"(<table:table-cell office:value-type="float" office:value="1E+020"><text:p>1E+020</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25%</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="currency" office:value="-2.25"><text:p>R$ -2,25</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2020-03-02"/>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2020-03-31T23:59:00.4"/>)"
        R"(<table:table-cell office:value-type="time" office:time-value="PT10H30M00S"/>)"
        R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"/>)"
        R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/>)"
        R"~(<table:table-cell table:formula="of:=TRUE()" office:value-type="float" office:value="1"><text:p>TRUE</text:p></table:table-cell>)~"
        R"~(<table:table-cell table:formula="of:=NA()" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell>)~"
        R"(<table:table-cell office:value-type="float" office:value="0.3"/>)"
        R"(<table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"/>)"
        R"~(<table:table-cell table:formula="of:=1/0"><text:p>#DIV/0!</text:p></table:table-cell>)~"
        R"(<table:table-cell><text:p>#DIV/0!</text:p></table:table-cell>)"
        // Fórmula que deu o texto vazio: tem resultado, e o resultado é vazio.
        R"~(<table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string" office:string-value="" calcext:value-type="string"/>)~"
        R"(</table:table-row>)";
    std::string linha2 =
        R"(<table:table-row>)"
        R"(<table:table-cell office:value-type="string"><text:p>um</text:p><text:p>dois</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Jo<text:span>ão</text:span> <text:a>D'Ávila</text:a></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><office:annotation><dc:creator>X</dc:creator><text:p>nota</text:p></office:annotation><text:p>visível</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string" office:string-value="declarado"><text:p>mostrado</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>sem tipo</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>€ ☃</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><draw:frame><draw:text-box><text:p>desenho</text:p></draw:text-box></draw:frame><text:p>fim</text:p></table:table-cell>)"
        R"(</table:table-row>)";
    auto pasta = abrirPastaTrabalho(montarOds(tmp, conteudoOds(tabela("P", linha1 + linha2))));
    struct Caso {
        int linha, coluna;
        Tipo tipo;
        const char* textoUtf8;
    };
    const Caso casos[] = {
        {1, 1, Tipo::Numero, "1E20"},   {1, 2, Tipo::Numero, "0,25"},
        {1, 3, Tipo::Numero, "-2,25"},  {1, 4, Tipo::Data, "02/03/2020"},
        {1, 5, Tipo::Data, "31/03/2020 23:59:00"},
        {1, 6, Tipo::Data, "10:30:00"}, {1, 7, Tipo::Logico, "True"},
        {1, 8, Tipo::Logico, "False"},  {1, 9, Tipo::Logico, "True"},
        {1, 10, Tipo::Erro, "#N/A"},    {1, 11, Tipo::Numero, "0,3"},
        {1, 12, Tipo::Numero, "2"},     {1, 13, Tipo::Erro, "#DIV/0!"},
        {1, 14, Tipo::Texto, "#DIV/0!"},  // sem fórmula é só um texto
        {1, 15, Tipo::Vazio, ""},
        {2, 1, Tipo::Texto, "um\ndois"}, {2, 2, Tipo::Texto, "a   b\tc\nd"},
        {2, 3, Tipo::Texto, "João D'Ávila"}, {2, 4, Tipo::Texto, "visível"},
        {2, 5, Tipo::Texto, "declarado"}, {2, 6, Tipo::Texto, "sem tipo"},
        {2, 7, Tipo::Texto, "€ ?"},    {2, 8, Tipo::Vazio, ""},
        {2, 9, Tipo::Texto, "fim"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(pasta->valor(c.linha, c.coluna).tipo, c.tipo) << referenciaCelula(c.linha, c.coluna);
        EXPECT_EQ(std::string(pasta->texto(c.linha, c.coluna)), win1252DeUtf8(c.textoUtf8))
            << referenciaCelula(c.linha, c.coluna);
    }
}

TEST(PastaOds, RepeticoesDeColunasELinhasSemAlocarPelaContagem) {
    teste::PastaTemporaria tmp;
    std::string linhas =
        R"(<table:table-header-rows><table:table-row><table:table-cell office:value-type="string"><text:p>h</text:p></table:table-cell></table:table-row></table:table-header-rows>)"
        R"(<table:table-row><table:table-cell table:number-columns-repeated="3" office:value-type="float" office:value="4"/>)"
        R"(<table:covered-table-cell table:number-columns-repeated="2"/>)"
        R"(<table:table-cell office:value-type="float" office:value="5"/><table:table-cell table:number-columns-repeated="16378"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
        R"(<table:table-row-group><table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row></table:table-row-group>)"
        R"(<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="99999999999999999999"><table:table-cell table:number-columns-repeated="99999999999"/></table:table-row>)";
    auto caminho = montarOds(tmp, conteudoOds(tabela("R", linhas)));
    auto pasta = abrirPastaTrabalho(caminho);
    EXPECT_EQ(pasta->texto(1, 1), "h");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(pasta->texto(2, c), "4") << c;
    EXPECT_EQ(pasta->texto(2, 4), "");
    EXPECT_EQ(pasta->texto(2, 5), "");
    EXPECT_EQ(pasta->texto(2, 6), "5");
    EXPECT_EQ(pasta->texto(3, 1), "");
    EXPECT_EQ(pasta->texto(5, 1), "x");
    EXPECT_EQ(pasta->texto(6, 1), "x");
    EXPECT_EQ(pasta->texto(7, 1), "");
    EXPECT_EQ(pasta->texto(kMaiorLinha, kMaiorColuna), "");
    pasta->salvarCsv(1, tmp / "r.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "r.csv"), "h,,,,,\r\n4,4,4,,,5\r\n,,,,,\r\n,,,,,\r\nx,,,,,\r\nx,,,,,\r\n");
}

TEST(PastaOds, LinhasPedidasForaDeOrdemRecomecamALeitura) {
    teste::PastaTemporaria tmp;
    std::string linhas;
    for (int l = 1; l <= 6; ++l)
        linhas += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" +
                  std::to_string(l * 10) + "\"/></table:table-row>";
    auto pasta = abrirPastaTrabalho(montarOds(tmp, conteudoOds(tabela("A", linhas) + tabela("B", ""))));
    EXPECT_EQ(pasta->texto(5, 1), "50");
    EXPECT_EQ(pasta->texto(1, 1), "10");
    EXPECT_EQ(pasta->texto(3, 1), "30");
    EXPECT_EQ(pasta->texto(2, 1), "20");
    EXPECT_EQ(pasta->texto(7, 1), "");
    EXPECT_EQ(pasta->texto(6, 1), "60");
    EXPECT_EQ(pasta->quantidadePlanilhas(), 2);
    pasta->salvarCsv(2, tmp / "b.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "b.csv"), "");
}

// Cada passada pelo content.xml (linhas, nomes, cópias) conta o seu próprio limite total:
// reler a mesma parte não é uma bomba de zip.
TEST(PastaOds, VariasPassadasNaoSomamNoLimiteTotal) {
    teste::PastaTemporaria tmp;
    std::string linhas;
    for (int l = 1; l <= 200; ++l)
        linhas += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>linha " +
                  std::to_string(l) + "</text:p></table:table-cell></table:table-row>";
    std::string conteudo = conteudoOds(tabela("A", linhas) + tabela("B", linhas));
    LimitesZip limites;
    limites.bytesTotal = conteudo.size() + conteudo.size() / 2;
    auto pasta = abrirOds(montarOds(tmp, conteudo), limites);
    EXPECT_EQ(pasta->texto(200, 1), "linha 200");
    EXPECT_EQ(pasta->texto(3, 1), "linha 3");  // recomeça
    ASSERT_EQ(pasta->quantidadePlanilhas(), 2);
    pasta->salvarCsv(1, tmp / "a.csv");
    pasta->salvarCsv(2, tmp / "b.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "a.csv"), teste::lerBytes(tmp / "b.csv"));
    // Uma única passada que passa do limite continua recusada.
    limites.bytesTotal = conteudo.size() / 2;
    EXPECT_THROW_MSG(abrirOds(tmp / "t.ods", limites)->texto(400, 1),
                     AllOf(HasSubstr((tmp / "t.ods").string()), HasSubstr("O conteúdo descompactado passa de")));
}

TEST(PastaOds, ConteudoRecusadoComMensagemClara) {
    teste::PastaTemporaria tmp;
    const std::string celula = R"(<table:table-cell office:value-type="float" office:value="1"/>)";
    std::string fundo;
    for (int i = 0; i < 300; ++i) fundo += "<text:span>";
    struct Caso {
        const char* nome;
        std::string conteudo;
        int linha;
        const char* trecho;
    };
    const Caso casos[] = {
        {"doctype", conteudoOds(tabela("P", ""), "<!DOCTYPE x [<!ENTITY a \"b\">]>"), 1, "DOCTYPE"},
        {"fundo", conteudoOds(tabela("P", "<table:table-row><table:table-cell><text:p>" + fundo)), 1, "aninhamento"},
        {"alem_xfd",
         conteudoOds(tabela("P", "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" +
                                     celula + "</table:table-row>")),
         1, "XFD"},
        {"alem_linhas",
         conteudoOds(tabela("P", "<table:table-row table:number-rows-repeated=\"1048576\"/><table:table-row>" +
                                     celula + "</table:table-row>")),
         2, "1048576"},
        {"quebrado", conteudoOds(tabela("P", "<table:table-row>" + celula)).substr(0, 700), 1, "content.xml"},
        {"data_invalida",
         conteudoOds(tabela("P", R"(<table:table-row><table:table-cell office:value-type="date" office:date-value="2020-02-30"/></table:table-row>)")),
         1, "célula A1 da planilha P"},
        {"hora_invalida",
         conteudoOds(tabela("P", R"(<table:table-row table:number-rows-repeated="4"/><table:table-row><table:table-cell table:number-columns-repeated="33"/><table:table-cell office:value-type="time" office:time-value="10:30"/></table:table-row>)")),
         5, "célula AH5 da planilha P"},
        {"formula_sem_resultado",
         conteudoOds(tabela("P", R"~(<table:table-row><table:table-cell table:formula="of:=SUM([.B1:.B3])"/></table:table-row>)~")),
         1, "célula A1 da planilha P da pasta de trabalho"},
        {"formula_sem_resultado_motivo",
         conteudoOds(tabela("P", R"~(<table:table-row><table:table-cell table:formula="of:=SUM([.B1:.B3])"/></table:table-row>)~")),
         1, ": a fórmula \"=SUM([.B1:.B3])\" não tem o resultado guardado no arquivo, e o sistema não calcula fórmulas: "
            "abra a pasta de trabalho no programa de planilhas e salve-a antes de validar."},
        {"formula_numerica_sem_valor",
         conteudoOds(tabela("P", R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/>)"
                                 R"(<table:table-cell table:formula="of:=[.A1]*2" office:value-type="float"/></table:table-row>)")),
         1, "a fórmula \"=[.A1]*2\" não tem o resultado guardado"},
        {"numero_invalido",
         conteudoOds(tabela("P", R"(<table:table-row><table:table-cell office:value-type="float" office:value="1,5"/></table:table-row>)")),
         1, "valor numérico inválido"},
    };
    for (const auto& c : casos) {
        fs::path caminho = montarOds(tmp, c.conteudo, std::string(c.nome) + ".ods");
        std::string mensagem = erroAoLer(caminho, c.linha);
        EXPECT_NE(mensagem.find(caminho.string()), std::string::npos) << c.nome << ": " << mensagem;
        EXPECT_NE(mensagem.find(c.trecho), std::string::npos) << c.nome << ": " << mensagem;
    }
    fs::path semConteudo = tmp / "sem_conteudo.ods";
    teste::gravarZip(semConteudo, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    EXPECT_NE(erroAoLer(semConteudo).find("content.xml"), std::string::npos);
}

}  // namespace
}  // namespace orbe::planilha
