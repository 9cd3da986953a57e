// O modelo sobre a grade do núcleo: conversão na fronteira, títulos, coluna de ordem.
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

#include "tests/app/controles.h"
#include "app/modelo_grade.h"
#include "apoio_janela.h"

namespace {

TEST(ModeloGrade, LeAGradeConvertendoDeWindows1252) {
    orbe::GradeResultados grade;
    grade.definirQuantidadeLinhas(3);
    grade.definirCelula(0, 0, "Ordem");
    grade.definirCelula(0, 6, "An\xE1lise");
    grade.definirCelula(1, 0, "1");
    grade.definirCelula(1, 3, "Jo\xE3o \x93" "aspas\x94");
    grade.definirCelula(2, 0, "1.234");
    grade.definirCelula(2, 7, "oculta");
    ModeloGrade modelo(grade, QStringLiteral("dica"));

    EXPECT_EQ(modelo.rowCount(), 2);  // a linha 0 é o cabeçalho
    EXPECT_EQ(modelo.columnCount(), 8);
    EXPECT_EQ(modelo.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Análise"));
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ordem"));
    EXPECT_EQ(modelo.headerData(1, Qt::Vertical).toString(), QStringLiteral("1.234"));
    EXPECT_EQ(modelo.index(0, 3).data().toString(), QStringLiteral("João “aspas”"));
    EXPECT_EQ(modelo.index(1, 7).data().toString(), QStringLiteral("oculta"));
    EXPECT_EQ(modelo.index(1, 3).data().toString(), QString());
    EXPECT_EQ(modelo.index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("dica"));
    EXPECT_FALSE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEnabled);
}

TEST(ModeloGrade, RecarregarMostraAsMudancasEConservaColunasDaJanela) {
    JanelaDeTeste t;
    t.criar();
    QTableView* grid = ui::grid(*t.janela);
    orbe::GradeResultados& grade = t.janela->grade();
    grade.definirQuantidadeLinhas(500'001);
    grade.definirCelula(500'000, 6, "fim");
    t.janela->gradeAlterada();

    EXPECT_EQ(grid->model()->rowCount(), 500'000);
    EXPECT_EQ(grid->model()->index(499'999, 6).data().toString(), QStringLiteral("fim"));
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(7));
    EXPECT_EQ(grid->columnWidth(6), 449);
    EXPECT_EQ(grid->rowHeight(499'999), 24);
    EXPECT_EQ(grid->verticalHeader()->width(), 64);
    // Rolar até o fim chega à última linha.
    t.mostrar();
    t.janela->gradeVisivel(true);
    grid->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(grid->indexAt(QPoint(5, grid->viewport()->height() - 2)).row(), 499'999);
}

}  // namespace
