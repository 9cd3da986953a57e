// A cópia da grade para a planilha de exportação e o código de validação.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "results/arquivo_criticas.h"
#include "results/codigo_validacao.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "results/exportacao_resultados.h"

namespace orbe::teste {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Números anotados como "#valor", para distinguir de um texto.
struct PlanilhaGravada {
    std::map<std::pair<int, int>, std::string> celulas;
    void escrever(int linha, int coluna, std::string_view texto) { celulas[{linha, coluna}] = std::string(texto); }
    void escreverNumero(int linha, int coluna, double n) {
        std::string anotado(1, '#');  // por partes: "literal" + std::string dá -Wrestrict falso no GCC 12
        anotado += std::to_string(static_cast<long long>(n));
        celulas[{linha, coluna}] = anotado;
    }
};

TEST(ExportacaoResultados, CopiaAsSeteColunasVisiveisComOrdemELinhaComoNumeros) {
    GradeResultados g;
    preencherGradeDeLinhas(g, {"C", "M", "3", "03/2020", "3", "a;b;c;1.234;d;e", "f;g;h;2;i;j", "k;l;m;x;n;o"}, "x");
    PlanilhaGravada p;
    copiarGradeParaPlanilha(g, p);
    EXPECT_EQ(p.celulas.size(), 4u * 7u);
    EXPECT_EQ(p.celulas.at({1, 1}), "Ordem");  // o título fica texto
    EXPECT_EQ(p.celulas.at({1, 5}), win1252DeUtf8("Número da Linha"));
    EXPECT_EQ(p.celulas.at({2, 1}), "#1");
    EXPECT_EQ(p.celulas.at({4, 1}), "#3");
    EXPECT_EQ(p.celulas.at({2, 5}), "#1234");  // o milhar da grade não vira texto
    EXPECT_EQ(p.celulas.at({3, 5}), "#2");
    EXPECT_EQ(p.celulas.at({4, 5}), "x");      // o que não é número fica como está
    EXPECT_EQ(p.celulas.at({2, 2}), "a");      // as outras colunas são sempre texto
    EXPECT_EQ(p.celulas.at({4, 7}), "o");
    EXPECT_EQ(p.celulas.count({1, 8}), 0u);  // a coluna oculta fica de fora
}

TEST(ExportacaoResultados, GradeComoNasceDaDuasLinhasVazias) {
    PlanilhaGravada p;
    copiarGradeParaPlanilha(GradeResultados{}, p);
    EXPECT_EQ(p.celulas.size(), 14u);
    for (const auto& [onde, texto] : p.celulas) EXPECT_EQ(texto, "");
}

TEST(CodigoValidacao, VinteDigitosDoMd5QueNaoDependemDaContagem) {
    PastaTemporaria pasta;
    TboHVLConcessionaria regras(pasta.caminho(), Data{2020, 3, 5});
    escreverBytes(pasta / "vazio.xlsx", "");
    escreverBytes(pasta / "abc.xlsx", "abc");
    escreverBytes(pasta / "abd.xlsx", "abd");
    EXPECT_EQ(chaveRecibo(regras, 1, pasta / "vazio.xlsx"), "D41D8CD98F00B204E980");
    EXPECT_EQ(chaveRecibo(regras, 1, pasta / "abc.xlsx"), "900150983CD24FB0D696");
    EXPECT_EQ(chaveRecibo(regras, 999, pasta / "abc.xlsx"), "900150983CD24FB0D696");
    EXPECT_NE(chaveRecibo(regras, 1, pasta / "abd.xlsx"), chaveRecibo(regras, 1, pasta / "abc.xlsx"));
    EXPECT_THROW_MSG(chaveRecibo(regras, 1, pasta / "nao-existe.xlsx"),
                     AllOf(HasSubstr((pasta / "nao-existe.xlsx").string()), HasSubstr("não encontrado")));
}

// O nome como o usuário o deixa ao renomear a planilha com o código do relatório.
TEST(CodigoValidacao, CodigoNoNomeDoArquivo) {
    const std::string c = "900150983CD24FB0D696";
    const std::string minusculo = "900150983cd24fb0d696";
    const struct {
        std::string nome;
        std::optional<std::string> esperado;
    } casos[] = {
        {"ORBE-" + c + ".xlsx", c},
        {"orbe-" + minusculo + ".xlsx", c},
        {"ORBE" + c + ".xlsx", c},  // sem o traço: o B e o E do prefixo vêm colados
        {c + ".xlsx", c},
        {"SBGR_032020_ORBE-" + c + ".xlsx", c},
        {"pesquisa " + c + " marco.xlsx", c},
        {"ORBE-" + c + " (ORBE-" + c + ").xlsx", c},  // o mesmo código duas vezes
        {"ORBE-" + c.substr(0, 19) + ".xlsx", std::nullopt},
        {"ORBE-" + c + "A.xlsx", std::nullopt},                              // 21 algarismos
        {"900150983CD24FB0D6963F8A2B1C0D4E.xlsx", std::nullopt},              // o MD5 inteiro
        {"ORBE-" + c + "_ORBE-D41D8CD98F00B204E980.xlsx", std::nullopt},      // dois códigos: qual vale?
        {"pesquisa_marco.xlsx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(codigoNoNome(caso.nome), caso.esperado);
    }
}

TEST(CodigoValidacao, ConferenciaPelosBytesDoArquivo) {
    PastaTemporaria pasta;
    escreverBytes(pasta / "ORBE-900150983CD24FB0D696.xlsx", "abc");
    escreverBytes(pasta / "ORBE-900150983CD24FB0D697.xlsx", "abc");
    escreverBytes(pasta / "sem codigo.xlsx", "abc");
    const ConferenciaCodigo certo = conferirCodigoDoArquivo(pasta / "ORBE-900150983CD24FB0D696.xlsx");
    EXPECT_EQ(certo.resultado, ConferenciaCodigo::Resultado::Confere);
    const ConferenciaCodigo errado = conferirCodigoDoArquivo(pasta / "ORBE-900150983CD24FB0D697.xlsx");
    EXPECT_EQ(errado.resultado, ConferenciaCodigo::Resultado::NaoConfere);
    EXPECT_EQ(errado.doNome, "900150983CD24FB0D697");
    EXPECT_EQ(errado.dosBytes, "900150983CD24FB0D696");
    EXPECT_EQ(conferirCodigoDoArquivo(pasta / "sem codigo.xlsx").resultado, ConferenciaCodigo::Resultado::SemCodigo);
    // Sem código no nome o arquivo nem é aberto; com código, o que não existe é um erro.
    EXPECT_EQ(conferirCodigoDoArquivo(pasta / "sumiu.xlsx").resultado, ConferenciaCodigo::Resultado::SemCodigo);
    EXPECT_THROW_MSG(conferirCodigoDoArquivo(pasta / "ORBE-900150983CD24FB0D696 sumiu.xlsx"),
                     HasSubstr("ORBE-900150983CD24FB0D696 sumiu.xlsx"));
}

}  // namespace
}  // namespace orbe::teste
