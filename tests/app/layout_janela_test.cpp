// O formulário: lugares, textos, cores, fontes, ordem de tabulação e o FormResize.
#include <QApplication>
#include <QScreen>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "tests/app/controles.h"
#include "app/edicao_mes.h"
#include "app/fonte_janela.h"
#include "apoio_janela.h"

namespace {

struct Controle {
    const char* nome;
    QRect lugar;
    QString texto;  // vazio: não confere
};

TEST(LayoutJanela, ControlesDeCimaNosLugaresETextosDoFormulario) {
    JanelaDeTeste t;
    t.criar();
    t.janela->resize(1000, 700);  // o FormResize só mexe na grade, na barra e no Label4
    const Controle controles[] = {
        {"Image1", {8, 18, 82, 85}, {}},
        {"Label5", {111, 8, 448, 19},
         QStringLiteral("Pesquisa de Satisfação de Passageiros  - Portaria n° 5816/2017")},
        {"Label1", {112, 63, 53, 13}, QStringLiteral("Aeroporto:")},
        {"lblAeroporto", {171, 63, 71, 13}, QStringLiteral("lblAeroporto")},
        {"Label3", {112, 85, 41, 13}, QStringLiteral("Arquivo:")},
        {"edArquivo", {171, 82, 484, 21}, QString()},
        {"btnAbrirArquivo", {661, 82, 84, 21}, QStringLiteral("Buscar")},
        {"Label2", {111, 112, 54, 13}, QStringLiteral("Mês e Ano:")},
        {"MaskEdit1", {171, 109, 61, 21}, {}},
        {"btnExecutar", {283, 148, 154, 22}, QStringLiteral("Executar")},
    };
    for (const Controle& c : controles) {
        SCOPED_TRACE(c.nome);
        auto* w = t.janela->findChild<QWidget*>(QString::fromLatin1(c.nome));
        ASSERT_NE(w, nullptr);
        if (qobject_cast<QLabel*>(w) && w != ui::Image1(*t.janela)) {
            // Rótulos se ajustam ao texto: o lugar e a altura fixos, a largura ao menos a desenhada.
            EXPECT_EQ(w->pos(), c.lugar.topLeft());
            EXPECT_EQ(w->height(), c.lugar.height());
            EXPECT_GE(w->width(), c.lugar.width());
        } else {
            EXPECT_EQ(w->geometry(), c.lugar);
        }
        if (c.texto.isEmpty()) continue;
        if (auto* rotulo = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(rotulo->text(), c.texto);
        }
        if (auto* botao = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(botao->text(), c.texto);
        }
    }
    EXPECT_EQ(t.janela->windowTitle(),
              QStringLiteral("ORBE - Validação de Planilhas de Pesquisa de Satisfação de Passageiros - Ano 2020"));
    EXPECT_EQ(ui::Label4(*t.janela)->text(), QStringLiteral("Registros processados:"));
    EXPECT_EQ(ui::Label4(*t.janela)->height(), 13);
    EXPECT_EQ(ui::ProgressBar1(*t.janela)->height(), 17);
    EXPECT_TRUE(ui::edArquivo(*t.janela)->isReadOnly());
    EXPECT_NE(t.janela->findChild<QObject*>(QStringLiteral("Abrir")), nullptr);
    EXPECT_EQ(ui::MaskEdit1(*t.janela)->textoMes(), QStringLiteral("  /    "));
    // O logotipo é o JPEG embutido, de 82 x 85.
    ASSERT_FALSE(t.janela->bytesLogo().empty());
    EXPECT_EQ(t.janela->bytesLogo().substr(0, 3), std::string("\xFF\xD8\xFF"));
    EXPECT_EQ(ui::Image1(*t.janela)->pixmap().size(), QSize(82, 85));
}

TEST(LayoutJanela, CoresFontesEFundo) {
    JanelaDeTeste t;
    t.criar();
    EXPECT_EQ(t.janela->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(ui::Label5(*t.janela)->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(ui::Label5(*t.janela)->font().pointSize(), 12);
    EXPECT_EQ(ui::Label1(*t.janela)->font().pointSize(), 8);
    const QFont destaque = ui::lblAeroporto(*t.janela)->font();
    EXPECT_TRUE(destaque.bold());
    EXPECT_TRUE(destaque.underline());
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST(LayoutJanela, TextosCabemNosRotulosDesenhados) {
    if (familiaParecidaComTahoma().isEmpty())
        GTEST_SKIP() << "nenhuma família de medidas parecidas com a Tahoma instalada";
    JanelaDeTeste t;
    t.criar();
    t.janela->show();
    t.janela->rotuloProgresso("Processando Cr\xEDticas:");
    for (QLabel* rotulo : {ui::Label5(*t.janela), ui::Label1(*t.janela), ui::lblAeroporto(*t.janela),
                           ui::Label3(*t.janela), ui::Label2(*t.janela), ui::Label4(*t.janela)}) {
        SCOPED_TRACE(rotulo->objectName().toStdString());
        EXPECT_LE(QFontMetrics(rotulo->font()).horizontalAdvance(rotulo->text()), rotulo->width());
    }
    // Os rótulos da esquerda não invadem os campos à direita.
    EXPECT_LT(ui::Label2(*t.janela)->geometry().right(), ui::MaskEdit1(*t.janela)->x());
    EXPECT_LT(ui::Label4(*t.janela)->geometry().right(), ui::ProgressBar1(*t.janela)->x());
}

TEST(LayoutJanela, OrdemDeTabulacao) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    // O próximo que recebe foco pelo Tab, como o Tab anda.
    auto proximo = [](QWidget* w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QWidget* esperados[] = {ui::edArquivo(*t.janela), ui::MaskEdit1(*t.janela), ui::btnAbrirArquivo(*t.janela),
                            ui::btnExecutar(*t.janela), ui::grid(*t.janela)};
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::edArquivo(*t.janela)));
    for (std::size_t i = 0; i + 1 < std::size(esperados); ++i)
        EXPECT_EQ(proximo(esperados[i]), esperados[i + 1]) << i;
    EXPECT_EQ(ui::ProgressBar1(*t.janela)->focusPolicy(), Qt::NoFocus);
}

TEST(LayoutJanela, GradeColunasLinhasEDica) {
    JanelaDeTeste t;
    t.criar();
    QTableView* grid = ui::grid(*t.janela);
    EXPECT_EQ(grid->verticalHeader()->width(), 64);  // a coluna 0, fixa
    const int larguras[] = {103, 122, 196, 117, 103, 449};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(grid->columnWidth(c), larguras[c - 1]) << c;
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(7));
    EXPECT_EQ(grid->model()->columnCount(), 8);
    EXPECT_EQ(grid->horizontalHeader()->height(), 24);
    EXPECT_EQ(grid->rowHeight(0), 24);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QString dica = QStringLiteral("Duplo clique para visualizar relatório do processamento das críticas");
    EXPECT_EQ(grid->toolTip(), dica);
    EXPECT_EQ(grid->model()->index(0, 3).data(Qt::ToolTipRole).toString(), dica);
    // Nasce com 2 linhas: título sem textos e uma vazia.
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

struct CasoTamanho {
    QSize janela;
};

class FormResize : public ::testing::TestWithParam<CasoTamanho> {};

TEST_P(FormResize, GradeBarraERotuloPelasCincoContas) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    t.janela->resize(GetParam().janela);
    QApplication::processEvents();
    // As contas usam o tamanho externo, com a moldura (o offscreen põe 2 pixels de cada lado).
    const QSize externo = t.janela->frameGeometry().size();
    ASSERT_GT(externo.width(), GetParam().janela.width());

    const int largura = externo.width() - 8 - 32;
    const int altura = externo.height() - 184 - 17 - 48;
    EXPECT_EQ(ui::grid(*t.janela)->geometry(), QRect(8, 184, largura, altura));
    EXPECT_EQ(ui::ProgressBar1(*t.janela)->geometry(), QRect(126, 184 + altura + 2, largura - 126, 17));
    EXPECT_EQ(ui::Label4(*t.janela)->pos(), QPoint(8, 184 + altura + 2 + 4));
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, FormResize,
                         ::testing::Values(CasoTamanho{{700, 300}},   // pedido menor que o desenhado: fica no mínimo
                                           CasoTamanho{{758, 311}},
                                           CasoTamanho{{1280, 760}}),
                         [](const ::testing::TestParamInfo<CasoTamanho>& i) {
                             return std::to_string(i.param.janela.width()) + "x" +
                                    std::to_string(i.param.janela.height());
                         });

TEST(LayoutJanela, IconeDoLogotipoETamanhoMinimoComTodosOsControles) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    EXPECT_FALSE(t.janela->windowIcon().isNull());
    t.janela->resize(400, 200);
    QApplication::processEvents();
    EXPECT_EQ(t.janela->size(), QSize(758, 311));
    // Nenhum controle do formulário fica fora da área da janela.
    for (QWidget* controle : t.janela->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (controle->isHidden() || controle == ui::grid(*t.janela)) continue;
        EXPECT_TRUE(t.janela->rect().contains(controle->geometry())) << controle->objectName().toStdString();
    }
}

TEST(LayoutJanela, OcupaAAreaDeTrabalhoEJaCalculaAoTomarOTamanho) {
    JanelaDeTeste t;
    t.criar();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    t.janela->ocuparAreaDeTrabalho(area);
    t.mostrar();
    QApplication::processEvents();
    EXPECT_TRUE(t.janela->isMaximized());
    EXPECT_TRUE(area.contains(t.janela->geometry())) << area.width() << "x" << area.height();
    const QSize externo = t.janela->frameGeometry().size();
    EXPECT_EQ(ui::grid(*t.janela)->width(), externo.width() - 40);
    EXPECT_EQ(ui::grid(*t.janela)->height(), externo.height() - 249);
}

}  // namespace
