// Os exemplos de outros produtores contra as tabelas de textos esperados.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/xlsx_pasta.h"
#include "sheet/xlsx_texto.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using teste::PastaTemporaria;
namespace fs = std::filesystem;

struct Esperado {
    std::string planilha;  // windows-1252
    int linha = 0, coluna = 0;
    std::string tipo;
    std::string texto;  // windows-1252
};

std::vector<Esperado> lerTabela(const fs::path& tsv) {
    std::vector<Esperado> r;
    std::istringstream in(teste::lerArquivo(tsv));
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty()) continue;
        std::vector<std::string> campos;
        std::size_t i = 0;
        for (int k = 0; k < 3; ++k) {
            auto j = l.find('\t', i);
            campos.push_back(l.substr(i, j - i));
            i = j + 1;
        }
        campos.push_back(l.substr(i));
        Esperado e;
        e.planilha = win1252DeUtf8(campos[0]);
        EXPECT_TRUE(lerReferenciaCelula(campos[1], e.linha, e.coluna)) << campos[1];
        e.tipo = campos[2].substr(campos[2].find('=') + 1);
        e.texto = win1252DeUtf8(campos[3]);
        r.push_back(e);
    }
    return r;
}

// Lê um CSV simples (o que o sistema grava) em células: (linha, coluna) -> texto.
std::map<std::pair<int, int>, std::string> lerCsv(const std::string& csv) {
    std::map<std::pair<int, int>, std::string> r;
    int linha = 1, coluna = 1;
    std::string campo;
    bool aspas = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (aspas) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') campo += '"', ++i;
            else if (c == '"') aspas = false;
            else campo += c;
        } else if (c == '"') {
            aspas = true;
        } else if (c == ',' || c == '\r') {
            if (!campo.empty()) r[{linha, coluna}] = campo;
            campo.clear();
            if (c == ',') {
                ++coluna;
            } else {
                ++i;  // LF
                ++linha;
                coluna = 1;
            }
        } else {
            campo += c;
        }
    }
    return r;
}

ValorCelula::Tipo tipoDoNome(const std::string& nome) {
    if (nome == "text") return ValorCelula::Tipo::Texto;
    if (nome == "number") return ValorCelula::Tipo::Numero;
    if (nome == "date") return ValorCelula::Tipo::Data;
    if (nome == "logical") return ValorCelula::Tipo::Logico;
    if (nome == "error") return ValorCelula::Tipo::Erro;
    return ValorCelula::Tipo::Vazio;
}

struct Exemplo {
    const char* arquivo;
    const char* tabela;
    std::vector<std::string> planilhasUtf8;
};

class ExemplosXlsx : public ::testing::TestWithParam<Exemplo> {};

TEST_P(ExemplosXlsx, PrimeiraPlanilhaDaOsTextosEOsTiposEsperados) {
    const Exemplo& ex = GetParam();
    auto pasta = abrirXlsx(fs::path(ORBE_FIXTURES) / ex.arquivo);
    auto tabela = lerTabela(fs::path(ORBE_FIXTURES) / ex.tabela);
    std::string primeira = pasta->nomePlanilha(1);
    int ultimaLinha = 0, ultimaColuna = 0;
    std::map<std::pair<int, int>, const Esperado*> porCelula;
    for (const auto& e : tabela)
        if (e.planilha == primeira) {
            porCelula[{e.linha, e.coluna}] = &e;
            ultimaLinha = std::max(ultimaLinha, e.linha);
            ultimaColuna = std::max(ultimaColuna, e.coluna);
        }
    ASSERT_GT(porCelula.size(), 50u);
    // Como a validação lê: linha a linha, colunas em ordem, com a 1 antes e no meio.
    for (int l = 1; l <= ultimaLinha + 1; ++l) {
        for (int c = 1; c <= ultimaColuna + 2; ++c) {
            auto it = porCelula.find({l, c});
            std::string ref = referenciaCelula(l, c);
            std::string esperado = it == porCelula.end() ? "" : it->second->texto;
            EXPECT_EQ(pasta->texto(l, c), esperado) << ex.arquivo << " " << ref;
            ValorCelula v = pasta->valor(l, c);
            EXPECT_EQ(v.tipo, it == porCelula.end() ? ValorCelula::Tipo::Vazio : tipoDoNome(it->second->tipo))
                << ex.arquivo << " " << ref;
            EXPECT_EQ(paraTexto(v), esperado) << ex.arquivo << " " << ref;
        }
        EXPECT_EQ(pasta->texto(1, 1), "item_8");
    }
}

TEST_P(ExemplosXlsx, NomesDasPlanilhasNaOrdemDaPasta) {
    const Exemplo& ex = GetParam();
    auto pasta = abrirXlsx(fs::path(ORBE_FIXTURES) / ex.arquivo);
    ASSERT_EQ(pasta->quantidadePlanilhas(), static_cast<int>(ex.planilhasUtf8.size()));
    for (std::size_t i = 0; i < ex.planilhasUtf8.size(); ++i)
        EXPECT_EQ(pasta->nomePlanilha(static_cast<int>(i + 1)), win1252DeUtf8(ex.planilhasUtf8[i]));
    EXPECT_THROW(pasta->nomePlanilha(0), Erro);
    EXPECT_THROW(pasta->nomePlanilha(static_cast<int>(ex.planilhasUtf8.size()) + 1), Erro);
}

TEST_P(ExemplosXlsx, CopiaCsvDeCadaPlanilhaTemOsTextosEsperados) {
    const Exemplo& ex = GetParam();
    auto pasta = abrirXlsx(fs::path(ORBE_FIXTURES) / ex.arquivo);
    auto tabela = lerTabela(fs::path(ORBE_FIXTURES) / ex.tabela);
    PastaTemporaria tmp;
    for (int i = 1; i <= pasta->quantidadePlanilhas(); ++i) {
        fs::path destino = tmp / ("copia" + std::to_string(i) + ".csv");
        pasta->salvarCsv(i, destino);
        auto celulas = lerCsv(teste::lerArquivo(destino));
        std::map<std::pair<int, int>, std::string> esperado;
        for (const auto& e : tabela)
            if (e.planilha == pasta->nomePlanilha(i)) esperado[{e.linha, e.coluna}] = e.texto;
        EXPECT_EQ(celulas, esperado) << ex.arquivo << " planilha " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Produtores, ExemplosXlsx,
    ::testing::Values(
        Exemplo{"pesquisa_v_openpyxl.xlsx", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Exemplo{"pesquisa_v_libreoffice.xlsx", "textos_esperados_pesquisa_v.tsv", {"Pesquisa", "Dados e Notas", "a<b<c"}},
        Exemplo{"pesquisa_v_excel.xlsx", "textos_esperados_pesquisa_v_excel.tsv", {"Pesquisa", "Plan2"}},
        Exemplo{"pesquisa_v_excel_erro.xlsx", "textos_esperados_pesquisa_v_excel_erro.tsv", {"Pesquisa", "Plan2"}}),
    [](const ::testing::TestParamInfo<Exemplo>& p) {
        std::string n = p.param.arquivo;
        return n.substr(0, n.find('.'));
    });

}  // namespace
}  // namespace orbe::planilha
