// A grade guarda os oito textos de uma linha num só bloco: cada escrita tem de deixar as
// outras células da linha como estavam, seja qual for a ordem e o tamanho dos textos.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "results/grade_resultados.h"

namespace orbe {
namespace {

TEST(GradeResultados, EscritasEmQualquerOrdemNaoMexemNasOutrasCelulas) {
    struct Escrita {
        int coluna;
        std::string texto;
    };
    const Escrita escritas[] = {
        {6, "análise longa o bastante para sair do texto pequeno do std::string"},
        {0, "1"},
        {3, "Ana Luíza Prado"},
        {3, ""},            // encolhe no meio
        {1, "02/03/2020"},  // antes de uma célula já escrita
        {3, std::string(255, 'x')},
        {6, "curta"},
        {7, "oculta"},
        {5, ";"},
    };
    GradeResultados g;
    g.definirQuantidadeLinhas(8);
    std::array<std::string, GradeResultados::kColunas> esperado{};
    for (const Escrita& e : escritas) {
        SCOPED_TRACE(e.coluna);
        g.definirCelula(6, e.coluna, e.texto);
        esperado[static_cast<std::size_t>(e.coluna)] = e.texto;
        for (int c = 0; c < GradeResultados::kColunas; ++c)
            EXPECT_EQ(g.celula(6, c), esperado[static_cast<std::size_t>(c)]) << "coluna " << c;
    }
    for (int c = 0; c < GradeResultados::kColunas; ++c) EXPECT_EQ(g.celula(5, c), "");
}

TEST(GradeResultados, TextoLongoCortadoEmDuzentosECinquentaECinco) {
    GradeResultados g;
    g.definirCelula(1, 2, std::string(300, 'a'));
    g.definirCelula(1, 3, "b");
    EXPECT_EQ(g.celula(1, 2), std::string(255, 'a'));
    EXPECT_EQ(g.celula(1, 3), "b");
}

TEST(GradeResultados, CelulaCopiadaDeOutraDaMesmaLinha) {
    GradeResultados g;
    g.definirCelula(1, 1, "primeira");
    g.definirCelula(1, 4, "quarta");
    g.definirCelula(1, 2, g.celula(1, 4));  // a vista aponta para o próprio bloco
    g.definirCelula(1, 4, g.celula(1, 1));
    EXPECT_EQ(g.celula(1, 1), "primeira");
    EXPECT_EQ(g.celula(1, 2), "quarta");
    EXPECT_EQ(g.celula(1, 4), "primeira");
}

TEST(GradeResultados, LinhasQueFicamConservamOsTextosAoCrescerEEncolher) {
    GradeResultados g;
    g.definirQuantidadeLinhas(3);
    g.definirCelula(2, 5, "campo");
    g.definirQuantidadeLinhas(1000);
    EXPECT_EQ(g.celula(2, 5), "campo");
    EXPECT_EQ(g.celula(999, 5), "");
    g.definirQuantidadeLinhas(3);
    EXPECT_EQ(g.celula(2, 5), "campo");
    EXPECT_EQ(g.celula(3, 5), "");  // fora da grade
}

}  // namespace
}  // namespace orbe
