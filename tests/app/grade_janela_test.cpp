// A grade que se deixa ler: colunas que o usuário alarga (começando nas desenhadas, a última
// esticada até a borda), o texto inteiro na dica, a ordem pelo título, linhas inteiras
// selecionadas e copiadas com Ctrl+C, e o Shift+F10 abrindo o menu.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "apoio_janela.h"
#include "tests/app/controles.h"

namespace {

class GradeJanela : public ::testing::Test {
protected:
    void SetUp() override {
        t.mostrarComGrade();  // 2 críticas: Maria (linha 2, GENERO) e José (linha 3, IDADE)
        grid = ui::grid(*t.janela);
        QApplication::processEvents();
    }
    QString celula(int linha, int coluna) const { return grid->model()->index(linha, coluna).data().toString(); }
    void clicarNoTitulo(int coluna) {
        QHeaderView* titulos = grid->horizontalHeader();
        const QPoint ponto(titulos->sectionViewportPosition(coluna) + 10, titulos->height() / 2);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
    }
    JanelaDeTeste t;
    QTableView* grid = nullptr;
};

TEST_F(GradeJanela, ColunasComecamNasDesenhadasAlarganEAUltimaVaiAteABorda) {
    for (auto [coluna, largura] : {std::pair{1, 103}, {2, 122}, {3, 196}, {4, 117}, {5, 103}})
        EXPECT_EQ(grid->columnWidth(coluna), largura) << coluna;
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
    // Na largura desenhada a análise não encolhe abaixo da sua; numa janela larga chega à borda.
    EXPECT_EQ(grid->columnWidth(6), 449);
    t.janela->resize(1600, 600);
    QApplication::processEvents();
    int soma = 0;
    for (int c = 1; c <= 6; ++c) soma += grid->columnWidth(c);
    EXPECT_EQ(soma, grid->viewport()->width());

    // O usuário alarga o pesquisador; a análise cede, e recarregar a grade não desfaz a escolha.
    grid->horizontalHeader()->resizeSection(3, 300);
    t.janela->preencherGrid();
    QApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(3), 300);
    soma = 0;
    for (int c = 1; c <= 6; ++c) soma += grid->columnWidth(c);
    EXPECT_EQ(soma, grid->viewport()->width());
}

TEST_F(GradeJanela, ADicaDaCelulaTemOTextoInteiroEADica) {
    const QString dica = grid->model()->index(0, 6).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(dica.startsWith(QStringLiteral("Valor [X] inválido\n"))) << dica.toStdString();
    EXPECT_TRUE(dica.endsWith(QStringLiteral("Duplo clique para visualizar relatório do processamento das críticas")));
}

TEST_F(GradeJanela, CliqueNoTituloOrdenaEAOrdemDeCadaCriticaSegueComEla) {
    // Pesquisador: José antes de Maria.
    clicarNoTitulo(3);
    EXPECT_EQ(celula(0, 3), QStringLiteral("José"));
    EXPECT_EQ(celula(1, 3), QStringLiteral("Maria"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("2"));
    clicarNoTitulo(3);
    EXPECT_EQ(celula(0, 3), QStringLiteral("Maria"));
    // Recarregar volta à ordem do arquivo.
    clicarNoTitulo(3);
    t.janela->preencherGrid();
    EXPECT_EQ(celula(0, 3), QStringLiteral("Maria"));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST_F(GradeJanela, CtrlCCopiaAsLinhasInteirasSeparadasPorTabulacao) {
    clicarNoTitulo(3);  // a cópia sai na ordem à vista
    grid->setFocus();
    grid->selectAll();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("2\t15/03/2020\t'\tJosé\t3\tIDADE\tValor [] vazio\n"
                             "1\t15/03/2020\t09:05\tMaria\t2\tGENERO\tValor [X] inválido\n"));
    // Um clique seleciona a linha inteira.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 8);
}

TEST_F(GradeJanela, ShiftF10AbreOMenuDaGrade) {
    grid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("menuGrade"));
    menu->close();
}

}  // namespace
