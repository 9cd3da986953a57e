// O teclado como no ambiente de trabalho do usuário: Enter aperta o botão com o foco, e a
// grade é uma só parada do Tab.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/app/controles.h"
#include "app/edicao_mes.h"
#include "apoio_janela.h"

namespace {

using Tipo = CaixaMostrada::Tipo;

struct CasoEnter {
    const char* nome;
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores;
};

class EnterNoBotao : public ::testing::TestWithParam<CasoEnter> {
protected:
    void SetUp() override {
        t.criar();
        t.mostrar();
    }
    void apertar(QPushButton* botao) {
        botao->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(botao));
        QTest::keyClick(botao, GetParam().tecla, GetParam().modificadores);
    }
    // A repetição automática de um Enter segurado não aperta de novo.
    void repetir(QPushButton* botao) {
        QKeyEvent repetida(QEvent::KeyPress, GetParam().tecla, GetParam().modificadores, QString(), true);
        QApplication::sendEvent(botao, &repetida);
    }
    JanelaDeTeste t;
};

TEST_P(EnterNoBotao, BuscarAbreODialogo) {
    apertar(ui::btnAbrirArquivo(*t.janela));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 1);
    repetir(ui::btnAbrirArquivo(*t.janela));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 1);
}

TEST_P(EnterNoBotao, ExecutarValida) {
    apertar(ui::btnExecutar(*t.janela));
    EXPECT_EQ(t.dialogos.textos(Tipo::Informacao),
              std::vector<QString>{QStringLiteral("Período de referência do arquivo não preenchido.")});
    repetir(ui::btnExecutar(*t.janela));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Informacao), 1);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnExecutar(*t.janela)));
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, EnterNoBotao,
    ::testing::Values(CasoEnter{"enter", Qt::Key_Return, Qt::NoModifier},
                      CasoEnter{"enter_numerico", Qt::Key_Enter, Qt::KeypadModifier}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(Tabulacao, TabEShiftTabSaemDaGradePreenchida) {
    JanelaDeTeste t;
    t.mostrarComGrade();
    QTableView* grid = ui::grid(*t.janela);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QModelIndex celula = grid->model()->index(0, 1);
    grid->setCurrentIndex(celula);

    grid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::edArquivo(*t.janela)));

    grid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnExecutar(*t.janela)));
    // Sair não anda pelas células; dentro da grade as setas seguem andando.
    EXPECT_EQ(grid->currentIndex(), celula);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
}

}  // namespace
