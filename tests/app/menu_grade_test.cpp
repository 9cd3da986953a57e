// O menu de contexto da grade (exportar, visualizar) e o atalho Ctrl+E da exportação.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/edicao_mes.h"
#include "apoio_janela.h"
#include "base/erro.h"
#include "sheet/pasta_trabalho.h"

namespace {

using Tipo = CaixaMostrada::Tipo;
namespace fs = std::filesystem;

class MenuGrade : public ::testing::Test {
protected:
    void SetUp() override {
        gravarArquivoCriticasSbxx(t.pastaPrograma(),
                                  {"15/03/2020;09:05;Maria;2;GENERO;Valor [X] inv\xE1lido",
                                   "15/03/2020;';Jos\xE9;3;IDADE;Valor [] vazio"});
        t.criar();
        t.mostrar();
        t.janela->MaskEdit1->setText(QStringLiteral("03/2020"));
        t.janela->preencherGrid();
        t.janela->gradeVisivel(true);
        QApplication::processEvents();
    }
    // O clique com o botão direito em `alvo`; o menu que abriu, ou nulo.
    QMenu* abrirMenu(QWidget* alvo) {
        const QPoint ponto(20, 10);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, ponto, alvo->mapToGlobal(ponto));
        QApplication::sendEvent(alvo, &evento);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QStringList textos(const QMenu* menu) {
        QStringList saida;
        for (const QAction* acao : menu->actions()) saida << acao->text();
        return saida;
    }
    // Escolhe o item com o mouse, como o usuário.
    static void escolher(QMenu* menu, const QString& texto) {
        for (QAction* acao : menu->actions())
            if (acao->text() == texto) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(acao).center());
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "sem o item " << texto.toStdString();
    }
    fs::path relatorio() const { return t.pastaPrograma() / "SBXXhvl032020.html"; }
    JanelaDeTeste t;
};

const QString kExportar = QStringLiteral("Exportar para planilha…");
const QString kVisualizar = QStringLiteral("Visualizar relatório");

TEST_F(MenuGrade, NasCelulasENosTitulosComOAtalhoDaExportacao) {
    for (QWidget* alvo : {t.janela->grid->viewport(), t.janela->grid->horizontalHeader()->viewport(),
                          t.janela->grid->verticalHeader()->viewport()}) {
        QMenu* menu = abrirMenu(alvo);
        ASSERT_NE(menu, nullptr) << alvo->parent()->metaObject()->className();
        EXPECT_EQ(textos(menu), (QStringList{kExportar, kVisualizar}));
        EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        menu->close();
    }
    EXPECT_TRUE(t.abertos.empty());
}

TEST_F(MenuGrade, VisualizarFazODuploClique) {
    QMenu* menu = abrirMenu(t.janela->grid->viewport());
    ASSERT_NE(menu, nullptr);
    escolher(menu, kVisualizar);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(t.abertos, std::vector<fs::path>{relatorio()});
    EXPECT_TRUE(fs::exists(relatorio()));
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST_F(MenuGrade, ExportarGravaNaPastaTemporariaEAbre) {
    QMenu* menu = abrirMenu(t.janela->grid->viewport());
    ASSERT_NE(menu, nullptr);
    escolher(menu, kExportar);
    ASSERT_EQ(t.abertos.size(), 1u);
    EXPECT_EQ(t.abertos[0].parent_path(), t.pastaExportacao());
    auto pasta = orbe::planilha::abrirPastaTrabalho(t.abertos[0]);
    EXPECT_EQ(std::string(pasta->texto(3, 4)), "Jos\xE9");
    EXPECT_TRUE(t.dialogos.mostradas.empty());
    EXPECT_FALSE(fs::exists(relatorio()));
}

TEST_F(MenuGrade, CtrlEExportaDeQualquerControleDaJanela) {
    QTest::keyClick(t.janela->grid, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(t.abertos.size(), 1u);
    EXPECT_EQ(t.abertos[0].extension(), ".xlsx");
    t.janela->MaskEdit1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(t.janela->MaskEdit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.abertos.size(), 2u);
    EXPECT_EQ(t.janela->MaskEdit1->textoMes(), QStringLiteral("03/2020"));
    // Com a grade oculta não há o que exportar à vista: o atalho não faz nada.
    t.janela->gradeVisivel(false);
    QTest::keyClick(t.janela->MaskEdit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.abertos.size(), 2u);
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

// O campo de texto dos temas do Linux, que pede o Ctrl+E para si (fim da linha, como no emacs).
class CampoQuerCtrlE : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::ShortcutOverride) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            if (tecla->key() == Qt::Key_E && tecla->modifiers() == Qt::ControlModifier) tecla->accept();
        }
        return false;
    }
};

TEST_F(MenuGrade, CtrlEExportaMesmoComOFocoNumCampoQueOQuer) {
    CampoQuerCtrlE campo;
    for (QLineEdit* edicao : {t.janela->edArquivo, static_cast<QLineEdit*>(t.janela->MaskEdit1)}) {
        SCOPED_TRACE(edicao->objectName().toStdString());
        t.abertos.clear();
        edicao->installEventFilter(&campo);
        edicao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(edicao, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(t.abertos.size(), 1u);
    }
    // Sem a grade à vista o atalho não vale, e o Ctrl+E fica com o campo.
    t.janela->gradeVisivel(false);
    QTest::keyClick(t.janela->MaskEdit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.abertos.size(), 1u);
}

TEST_F(MenuGrade, AbridorQueFalhaMostraOErroComONomeDoArquivoECursorNormal) {
    t.falhaAbridor = "Nenhum programa do computador abriu o arquivo.";
    QTest::keyClick(t.janela->grid, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(t.abertos.size(), 1u);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    const QString texto = t.dialogos.textos(Tipo::Erro)[0];
    EXPECT_TRUE(texto.contains(QString::fromStdString(t.abertos[0].string()))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Nenhum programa do computador abriu o arquivo.")));
    EXPECT_FALSE(t.dialogos.mostradas.back().comCursorOcupado);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A planilha fica gravada, para o usuário abri-la por outro caminho.
    EXPECT_TRUE(fs::exists(t.abertos[0]));
}

TEST_F(MenuGrade, DuranteAExecucaoNemMenuNemAtalho) {
    // Como se o clique direito e o Ctrl+E chegassem quando a execução processa mensagens.
    QMenu* menu = nullptr;
    bool aberturaPedida = false;
    t.abridorPasta = [&](const fs::path&) -> std::unique_ptr<orbe::planilha::PastaTrabalho> {
        EXPECT_TRUE(t.janela->emExecucao());
        menu = abrirMenu(t.janela->grid->viewport());
        QTest::keyClick(t.janela->grid, Qt::Key_E, Qt::ControlModifier);
        aberturaPedida = true;
        throw orbe::Erro("A planilha não abre.");
    };
    t.criar();
    t.mostrar();
    gravarBytes(t.pastaPrograma() / "vrt4.dll", "SBXX;5\r\n");
    gravarBytes(t.pastaPrograma() / "pesquisa.xlsx", "falsa");
    t.janela->edArquivo->setText(QString::fromStdString((t.pastaPrograma() / "pesquisa.xlsx").string()));
    t.janela->MaskEdit1->setText(QStringLiteral("03/2020"));
    t.janela->gradeVisivel(true);
    t.dialogos.respostasConfirmacao = {true};
    t.janela->btnExecutar->click();
    ASSERT_TRUE(aberturaPedida);
    EXPECT_EQ(menu, nullptr);
    EXPECT_TRUE(t.abertos.empty());
}

}  // namespace
