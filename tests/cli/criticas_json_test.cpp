// A lista de críticas do JSON: o escape igual ao da biblioteca, a ordem do arquivo de críticas
// (cabeçalho à frente) e a falha do temporário dita antes do primeiro byte.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "cli/criticas_json.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::teste {
namespace {

using Json = nlohmann::ordered_json;

std::string pelaBiblioteca(std::string_view win1252) {
    return Json(utf8DeWin1252(win1252)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(CriticasJson, CadeiaComOEscapeDaBiblioteca) {
    std::vector<std::string> textos = {"", "ITEM_8", "a\"b", "a\\b", "\\\"", "X\tY\r\nZ", "fim\x7f", "Itém \"9\"",
                                       "\x80\x81\x8d\x8f\x90\x9d\xa0\xff", "Valor [6] fora da faixa", "/<>&'"};
    // Cada byte sozinho (controles, DEL, os cinco que windows-1252 não define, os acentos) e
    // todos juntos.
    std::string todos;
    for (int b = 0; b < 256; ++b) {
        textos.emplace_back(1, static_cast<char>(b));
        todos += static_cast<char>(b);
    }
    textos.push_back(todos);
    // E misturas ao acaso de ASCII simples com o resto, em qualquer vizinhança.
    std::uint32_t semente = 12345;
    const std::string especiais = std::string("\"\\\x00\x01\x08\x09\x0a\x0c\x0d\x1f\x7f\x80\x81\x9d\xa0\xe9\xff", 17);
    for (int i = 0; i < 200; ++i) {
        std::string t;
        for (int j = 0; j < 40; ++j) {
            semente = semente * 1103515245u + 12345u;
            const std::uint32_t r = semente >> 16;
            t += r % 3 == 0 ? especiais[r % especiais.size()] : static_cast<char>('a' + r % 26);
        }
        textos.push_back(t);
    }
    for (const std::string& t : textos) {
        std::string saida(1, 'x');
        acrescentarCadeiaJson(saida, t);
        std::string esperado(1, 'x');
        esperado += pelaBiblioteca(t);
        EXPECT_EQ(saida, esperado) << Json(utf8DeWin1252(t)).dump();
    }
}

struct Crua {
    int linha, coluna;
    std::string campo, valor, analise, data, hora, pesquisador;
    CriticaObservada vista() const { return {linha, coluna, campo, valor, analise, data, hora, pesquisador}; }
};

// A crítica montada pela biblioteca, membro a membro: a referência do texto de cada uma.
std::string objetoDaBiblioteca(const Crua& c, const std::string& celula) {
    Json o;
    o["linha"] = c.linha;
    o["celula"] = celula;
    for (const auto& [nome, texto] : {std::pair<const char*, const std::string*>{"campo", &c.campo},
                                      {"valor", &c.valor}, {"critica", &c.analise}, {"data", &c.data},
                                      {"hora", &c.hora}, {"pesquisador", &c.pesquisador}})
        o[nome] = utf8DeWin1252(*texto);
    return o.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Guarda o que passou adiante.
struct Seguinte : ObservadorExecucao {
    void critica(const CriticaObservada& c) override { valores.emplace_back(c.valor); }
    void antesDeGravar() override { ++antes; }
    void concluida(const ConclusaoExecucao&) override { ++concluidas; }
    std::vector<std::string> valores;
    int antes = 0, concluidas = 0;
};

TEST(CriticasJson, ListaComOCabecalhoNaFrenteEmLotes) {
    const Crua cab{1, 2, "ITEM_9", "Itém \"9\"", "Coluna fora do leiaute.", "", "", ""};
    // Valores longos: alguns lotes passam pelo trabalhador e pelo temporário.
    std::vector<Crua> corpo;
    for (int i = 0; i < 6000; ++i)
        corpo.push_back({i + 2, 1 + i % 40, "GENERO", std::string(300, static_cast<char>('a' + i % 26)) + "\"\\\x01\xe9",
                         "Valor [Z] não esperado para sexo.", "01/03/2020", "10:00", "José \"Zé\"\nD'Ávila"});
    struct Caso {
        const char* nome;
        bool comCabecalho;
        std::size_t quantasNoCorpo;
    };
    for (const Caso& caso : {Caso{"nenhuma", false, 0}, Caso{"só o cabeçalho", true, 0}, Caso{"só o corpo", false, 3},
                             Caso{"uma de cada", true, 1}, Caso{"muitas", true, corpo.size()}}) {
        SCOPED_TRACE(caso.nome);
        Seguinte seguinte;
        std::string esperado = "[";
        const char* separador = "\n";
        {
            CriticasEmJson lista(seguinte);
            lista.antesDeGravar();
            for (std::size_t i = 0; i < caso.quantasNoCorpo; ++i) lista.critica(corpo[i].vista());
            // O cabeçalho é validado por último, e vai para a frente.
            if (caso.comCabecalho) {
                lista.critica(cab.vista());
                esperado += separador;
                esperado += objetoDaBiblioteca(cab, "B1");
                separador = ",\n";
            }
            for (std::size_t i = 0; i < caso.quantasNoCorpo; ++i) {
                esperado += separador;
                esperado += objetoDaBiblioteca(corpo[i], planilha::referenciaCelula(corpo[i].linha, corpo[i].coluna));
                separador = ",\n";
            }
            esperado += "\n]";
            lista.concluida({});
            lista.terminar();
            std::ostringstream saida;
            lista.escrever(saida);
            EXPECT_TRUE(saida.str() == esperado) << saida.str().substr(0, 400);
        }
        EXPECT_EQ(seguinte.valores.size(), caso.quantasNoCorpo + (caso.comCabecalho ? 1 : 0));
        EXPECT_EQ(seguinte.antes, 1);
        EXPECT_EQ(seguinte.concluidas, 1);
    }
}

// Um temporário que não aceita bytes (disco cheio): a falha sai de terminar(), antes de o
// documento começar, com o motivo; nada se perde em silêncio.
TEST(CriticasJson, TemporarioCheioFalhaAntesDoDocumento) {
    for (std::size_t quantas : {std::size_t{1}, std::size_t{20000}}) {
        SCOPED_TRACE(quantas);
        sistema::ArquivoC cheio(std::fopen("/dev/full", "w+b"));
        ASSERT_TRUE(cheio);
        Seguinte seguinte;
        CriticasEmJson lista(seguinte, std::move(cheio));
        const Crua c{2, 3, "GENERO", std::string(100, 'z'), "Valor [z] não esperado para sexo.", "", "", ""};
        for (std::size_t i = 0; i < quantas; ++i) lista.critica(c.vista());
        try {
            lista.terminar();
            ADD_FAILURE() << "terminar() não falhou";
        } catch (const Erro& e) {
            EXPECT_NE(std::string(e.what()).find("gravar o arquivo temporário das críticas"), std::string::npos) << e.what();
        }
        EXPECT_EQ(seguinte.valores.size(), quantas);  // a execução seguiu inteira
    }
}

}  // namespace
}  // namespace orbe::teste
