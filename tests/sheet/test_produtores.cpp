// Os exemplos de cada produtor (.xlsx, .xlsb, .xls, .ods), abertos pelo conteúdo, contra a tabela
// de textos esperados: a primeira planilha lida como a validação lê, e as cópias CSV.

#include <gtest/gtest.h>

#include <cctype>

#include "base/codigo_pagina.h"
#include "base/texto_util.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/planilha_marcada.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;
using teste::TextoEsperado;

struct Produtor {
    const char* arquivo;
    const char* tabela;
    std::vector<const char*> planilhasUtf8;
};

void PrintTo(const Produtor& p, std::ostream* saida) {
    *saida << p.arquivo;
}

class Produtores : public ::testing::TestWithParam<Produtor> {
protected:
    std::unique_ptr<PastaTrabalho> abrir() const { return abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / GetParam().arquivo); }
    std::vector<TextoEsperado> tabela() const {
        return teste::lerTextosEsperados(fs::path(ORBE_FIXTURES) / GetParam().tabela);
    }
};

TEST_P(Produtores, PrimeiraPlanilhaLidaComoAValidacaoLe) {
    auto pasta = abrir();
    std::map<std::pair<int, int>, TextoEsperado> esperado;
    int ultimaLinha = 0;
    for (const auto& e : tabela())
        if (e.planilha == pasta->nomePlanilha(1)) {
            esperado[{e.linha, e.coluna}] = e;
            ultimaLinha = std::max(ultimaLinha, e.linha);
        }
    auto conferir = [&](int l, int c) {
        auto achado = esperado.find({l, c});
        std::string texto = achado == esperado.end() ? "" : achado->second.texto;
        auto tipo = achado == esperado.end() ? ValorCelula::Tipo::Vazio : achado->second.tipo;
        EXPECT_EQ(std::string(pasta->texto(l, c)), texto) << referenciaCelula(l, c);
        EXPECT_EQ(pasta->valor(l, c).tipo, tipo) << referenciaCelula(l, c);
    };
    // Contagem: colunas 1 a 34 de cada linha até a primeira em branco.
    int linhas = 0;
    for (int l = 1;; ++l) {
        std::string juntos;
        for (int c = 1; c <= 34; ++c) juntos += pasta->texto(l, c);
        if (aparar(juntos).empty()) break;
        linhas = l;
    }
    EXPECT_EQ(linhas, ultimaLinha);
    for (int c = 1; c <= 50; ++c) conferir(1, c);
    auto textoEsperado = [&](int l, int c) {
        auto achado = esperado.find({l, c});
        return achado == esperado.end() ? std::string{} : achado->second.texto;
    };
    for (int l = 2; l <= linhas + 1; ++l) {
        // As vistas da mesma linha (e as do cabeçalho) valem enquanto se lê a linha.
        std::string_view data = pasta->texto(l, 33);
        std::string_view pesquisador = pasta->texto(l, 37);
        std::string_view titulo = pasta->texto(1, 33);
        for (int c = 1; c <= 50; ++c) {
            conferir(l, c);
            conferir(l, 49);  // a coluna de conexão antes de cada nota
            conferir(1, c);   // o cabeçalho guardado
        }
        EXPECT_EQ(std::string(data), textoEsperado(l, 33)) << l;
        EXPECT_EQ(std::string(pesquisador), textoEsperado(l, 37)) << l;
        EXPECT_EQ(std::string(titulo), "dia_voo");
    }
}

TEST_P(Produtores, PlanilhasNaOrdemDaPasta) {
    auto pasta = abrir();
    const auto& nomes = GetParam().planilhasUtf8;
    ASSERT_EQ(pasta->quantidadePlanilhas(), static_cast<int>(nomes.size()));
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        EXPECT_EQ(pasta->nomePlanilha(static_cast<int>(i) + 1), win1252DeUtf8(nomes[i]));
        EXPECT_EQ(pasta->nomePlanilhaUtf8(static_cast<int>(i) + 1), nomes[i]);
    }
}

TEST_P(Produtores, CopiaCsvDeCadaPlanilha) {
    auto pasta = abrir();
    auto esperados = tabela();
    teste::PastaTemporaria tmp;
    for (int i = 1; i <= pasta->quantidadePlanilhas(); ++i) {
        fs::path destino = tmp / ("copia" + std::to_string(i) + ".csv");
        pasta->salvarCsv(i, destino);
        std::map<std::pair<int, int>, std::string> esperado;
        for (const auto& e : esperados)
            if (e.planilha == pasta->nomePlanilha(i)) esperado[{e.linha, e.coluna}] = e.texto;
        EXPECT_EQ(teste::celulasDoCsv(teste::lerBytes(destino)), esperado) << "planilha " << i;
    }
    // Ler a primeira planilha depois das cópias ainda dá o mesmo.
    EXPECT_EQ(pasta->texto(1, 1), "item_8");
    EXPECT_EQ(pasta->texto(2, 32), "SBGR");
}

// A planilha marcada lê a pasta uma segunda vez, pela mesma face: lida de volta, a "Pesquisa"
// dá os textos da primeira planilha, em todos os formatos.
TEST_P(Produtores, PlanilhaMarcadaLidaDeVoltaDaOsMesmosTextos) {
    auto pasta = abrir();
    int linhas = 0;
    for (const auto& e : tabela())
        if (e.planilha == pasta->nomePlanilha(1)) linhas = std::max(linhas, e.linha);
    ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = pasta.get();
    conteudo.linhas = linhas;
    conteudo.colunas = 49;
    conteudo.proximaCritica = [](MarcaCritica&) { return false; };
    teste::PastaTemporaria tmp;
    gravarPlanilhaMarcada(conteudo, tmp / "marcada.xlsx");
    auto marcada = abrirPastaTrabalho(tmp / "marcada.xlsx");
    for (int l = 1; l <= linhas; ++l)
        for (int c = 1; c <= 49; ++c) {
            const std::string original(pasta->texto(l, c));
            EXPECT_EQ(std::string(marcada->texto(l, c)), original) << referenciaCelula(l, c);
        }
}

// Textos fora do windows-1252 num texto compartilhado (A1), num da própria célula (B1) e no
// nome da planilha, em cada formato (tests/fixtures/gerar_arquivos_teste.py). A validação os lê
// em windows-1252 ("?" no que falta); a planilha marcada, que abre a pasta em UTF-8, os mostra
// como o arquivo os guarda.
struct TextosUnicode {
    const char* arquivo;
    const char* planilha;
    const char* a1;
    const char* b1;
};

void PrintTo(const TextosUnicode& t, std::ostream* saida) { *saida << t.arquivo; }

class TextosForaDoWindows1252 : public ::testing::TestWithParam<TextosUnicode> {};

TEST_P(TextosForaDoWindows1252, ValidacaoLeEmWindows1252ECopiaMarcadaMostraOsOriginais) {
    const TextosUnicode& t = GetParam();
    const fs::path arquivo = fs::path(ORBE_FIXTURES) / t.arquivo;
    auto validacao = abrirPastaTrabalho(arquivo);
    EXPECT_EQ(std::string(validacao->texto(1, 1)), win1252DeUtf8(t.a1));
    EXPECT_EQ(std::string(validacao->texto(1, 2)), win1252DeUtf8(t.b1));
    EXPECT_NE(std::string(validacao->texto(1, 1)).find('?'), std::string::npos);

    auto original = abrirPastaTrabalho(arquivo, ModoTexto::Utf8);
    EXPECT_EQ(original->nomePlanilhaUtf8(1), t.planilha);
    EXPECT_EQ(original->valor(1, 1).texto, t.a1);
    EXPECT_EQ(std::string(original->texto(1, 2)), t.b1);
    EXPECT_EQ(std::string(original->texto(1, 3)), "7");

    ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = original.get();
    conteudo.textosOrigem = ModoTexto::Utf8;
    conteudo.linhas = 1;
    conteudo.colunas = 3;
    bool dada = false;
    conteudo.quantidadeCriticas = 1;
    conteudo.proximaCritica = [&](MarcaCritica& m) {  // a célula criticada e a que não é: as duas inteiras
        if (dada) return false;
        dada = true;
        m.linha = 1;
        m.coluna = 2;
        m.critica = "x";
        return true;
    };
    teste::PastaTemporaria tmp;
    gravarPlanilhaMarcada(conteudo, tmp / "marcada.xlsx");
    auto marcada = abrirPastaTrabalho(tmp / "marcada.xlsx", ModoTexto::Utf8);
    EXPECT_EQ(std::string(marcada->texto(1, 1)), t.a1);
    EXPECT_EQ(std::string(marcada->texto(1, 2)), t.b1);
    EXPECT_EQ(marcada->valor(1, 3).tipo, ValorCelula::Tipo::Numero);
}

INSTANTIATE_TEST_SUITE_P(
    Gerados, TextosForaDoWindows1252,
    ::testing::Values(
        TextosUnicode{"textos_unicode.xlsx", "東京", "東京 😀 compartilhado", "próprio 🎉 東京"},
        TextosUnicode{"textos_unicode.xlsb", "東京", "東京 😀 compartilhado", "próprio 🎉 東京"},
        TextosUnicode{"textos_unicode.xls", "東京", "東京 😀 compartilhado", "próprio 🎉 東京"},
        TextosUnicode{"textos_unicode.ods", "東京", "東京 😀 compartilhado", "próprio 🎉 東京"},
        TextosUnicode{"textos_unicode_excel95.xls", "Москва", "Москва", "Привет, Москва"}),
    [](const ::testing::TestParamInfo<TextosUnicode>& i) {
        std::string nome;
        for (const char* c = i.param.arquivo; *c; ++c) nome += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return nome;
    });

INSTANTIATE_TEST_SUITE_P(
    Exemplos, Produtores,
    ::testing::Values(
        Produtor{"pesquisa_v_openpyxl.xlsx", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_libreoffice.xlsx", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_libreoffice.xls", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_libreoffice.ods", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_excel95.xls", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_binaria.xlsb", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Produtor{"pesquisa_v_excel.xlsx", "textos_esperados_pesquisa_v_excel.tsv", {"Pesquisa", "Plan2"}},
        Produtor{"pesquisa_v_excel_erro.xlsx", "textos_esperados_pesquisa_v_excel_erro.tsv", {"Pesquisa", "Plan2"}}));

}  // namespace
}  // namespace orbe::planilha
