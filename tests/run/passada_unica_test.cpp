// A contagem e o laço das linhas numa só passada pela planilha: a janela vê as mesmas chamadas,
// na mesma ordem, e os erros chegam no ponto em que chegariam com duas passadas.

#include <gtest/gtest.h>

#include <algorithm>

#include "cenario_execucao.h"

namespace orbe::teste {
namespace {

std::size_t indice(int classe, const char* coluna) { return static_cast<std::size_t>(posicao(classe, coluna) - 1); }

TEST(PassadaUnica, CadaLinhaLidaUmaVezEmOrdemComOProgressoDeDuasPassadas) {
    Cenario c;
    c.planilhaClasse(5, 4);
    c.celula(2, 5, "genero") = "X";
    c.celula(5, 5, "genero") = "X";

    ASSERT_EQ(c.executar(), ResultadoExecucao::ConcluidaComCriticas);

    // Depois do cabeçalho, nenhuma linha de entrevista é lida de novo depois de uma seguinte.
    std::vector<int> entrevistas;
    for (int l : c.estado->linhasLidas)
        if (l >= 2) entrevistas.push_back(l);
    EXPECT_TRUE(std::is_sorted(entrevistas.begin(), entrevistas.end()));
    // A contagem anda de 1 a 6 (a linha 6 é a vazia); o laço, de 2 a 5.
    EXPECT_EQ(c.janela.posicoes, (std::vector<int>{1, 2, 3, 4, 5, 6, 2, 3, 4, 5}));
    EXPECT_EQ(c.janela.maximo, 5);
    EXPECT_EQ(c.janela.erros, 2);
    std::vector<std::string> linhas = c.arquivoCriticas();
    ASSERT_EQ(linhas.size(), 7u);
    EXPECT_EQ(campos(linhas[5])[3], "2");
    EXPECT_EQ(campos(linhas[6])[3], "5");
}

TEST(PassadaUnica, CelulaIlegivelNoLacoContaSoAsCriticasAnterioresAEla) {
    struct Caso {
        const char* nome;
        std::pair<int, int> celula;
        int errosNaJanela;
    };
    // Cabeçalho com uma crítica; linha 2 com uma; linha 3 com gênero X (coluna 40) e
    // qt_embarque 100 (coluna 46).
    const Caso casos[] = {
        {"antes das críticas da linha", {3, 35}, 2},
        {"entre as críticas da linha", {3, 43}, 3},
        {"depois das críticas da linha", {3, 48}, 4},
        {"na linha seguinte", {4, 40}, 4},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 3);
        c.planilhas.front().linhas[0][indice(5, "aeroporto")] = "Aeroporto ";
        c.celula(2, 5, "genero") = "X";
        c.celula(3, 5, "genero") = "X";
        c.celula(3, 5, "qt_embarque") = "100";
        c.celulaComFalha = caso.celula;

        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

        std::vector<Evento> m = c.janela.mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_NE(m[0].texto.find("célula " + std::to_string(caso.celula.first) + "/" +
                                  std::to_string(caso.celula.second)),
                  std::string::npos);
        EXPECT_EQ(c.janela.erros, caso.errosNaJanela);
        EXPECT_EQ(c.janela.rotulo, "Processando Críticas:");
        EXPECT_FALSE(c.existe("SBGR202003.vrt"));
        EXPECT_FALSE(c.existe("SBGRhvl032020.html"));
    }
}

TEST(PassadaUnica, ErroDaContagemVemAntesDeUmErroDoLacoEmLinhaAnterior) {
    Cenario c;
    c.planilhaClasse(5, 4);
    c.celula(2, 5, "genero") = "X";
    // A coluna 40 a contagem não lê; a 10 ela lê, duas linhas depois.
    c.outrasCelulasComFalha = {{2, 40}, {4, 10}};

    EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

    std::vector<Evento> m = c.janela.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].texto.find("célula 4/10"), std::string::npos);
    EXPECT_EQ(c.janela.erros, -1);  // o contador nem foi zerado: a contagem não terminou
    EXPECT_EQ(c.janela.rotulo, "Leitura da Planilha:");
    EXPECT_FALSE(c.existe("SBGR202003.vrt"));
}

}  // namespace
}  // namespace orbe::teste
