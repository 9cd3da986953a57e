// O menu de contexto da grade (exportar, visualizar, planilha marcada) e o atalho Ctrl+E da
// exportação.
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

#include "tests/app/controles.h"
#include "app/edicao_mes.h"
#include "apoio_janela.h"
#include "base/erro.h"
#include "rules/catalogos_itens.h"
#include "sheet/exportacao.h"
#include "sheet/pasta_trabalho.h"

namespace {

using Tipo = CaixaMostrada::Tipo;
namespace fs = std::filesystem;

class MenuGrade : public ::testing::Test {
protected:
    void SetUp() override {
        t.mostrarComGrade();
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
const QString kMarcada = QStringLiteral("Abrir planilha marcada");

TEST_F(MenuGrade, NasCelulasENosTitulosComOAtalhoDaExportacao) {
    for (QWidget* alvo : {ui::grid(*t.janela)->viewport(), ui::grid(*t.janela)->horizontalHeader()->viewport(),
                          ui::grid(*t.janela)->verticalHeader()->viewport()}) {
        QMenu* menu = abrirMenu(alvo);
        ASSERT_NE(menu, nullptr) << alvo->parent()->metaObject()->className();
        EXPECT_EQ(textos(menu), (QStringList{kExportar, kVisualizar, kMarcada, QStringLiteral("Copiar linhas")}));
        EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        menu->close();
    }
    EXPECT_TRUE(t.abertos.empty());
}

TEST_F(MenuGrade, VisualizarFazODuploClique) {
    QMenu* menu = abrirMenu(ui::grid(*t.janela)->viewport());
    ASSERT_NE(menu, nullptr);
    escolher(menu, kVisualizar);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(t.abertos, std::vector<fs::path>{relatorio()});
    EXPECT_TRUE(fs::exists(relatorio()));
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST_F(MenuGrade, ExportarGravaNaPastaTemporariaEAbre) {
    QMenu* menu = abrirMenu(ui::grid(*t.janela)->viewport());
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
    QTest::keyClick(ui::grid(*t.janela), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(t.abertos.size(), 1u);
    EXPECT_EQ(t.abertos[0].extension(), ".xlsx");
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.abertos.size(), 2u);
    EXPECT_EQ(ui::MaskEdit1(*t.janela)->textoMes(), QStringLiteral("03/2020"));
    // Com a grade oculta não há o que exportar à vista: o atalho não faz nada.
    t.janela->gradeVisivel(false);
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_E, Qt::ControlModifier);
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
    for (QLineEdit* edicao : {ui::edArquivo(*t.janela), static_cast<QLineEdit*>(ui::MaskEdit1(*t.janela))}) {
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
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.abertos.size(), 1u);
}

TEST_F(MenuGrade, AbridorQueFalhaMostraOErroComONomeDoArquivoECursorNormal) {
    t.falhaAbridor = "Nenhum programa do computador abriu o arquivo.";
    QTest::keyClick(ui::grid(*t.janela), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(t.abertos.size(), 1u);
    QApplication::processEvents();  // a caixa vem depois do comando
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
        menu = abrirMenu(ui::grid(*t.janela)->viewport());
        QTest::keyClick(ui::grid(*t.janela), Qt::Key_E, Qt::ControlModifier);
        aberturaPedida = true;
        throw orbe::Erro("A planilha não abre.");
    };
    t.criar();
    t.mostrar();
    escreverBytes(t.pastaPrograma() / "vrt4.dll", "SBXX;5\r\n");
    escreverBytes(t.pastaPrograma() / "pesquisa.xlsx", "falsa");
    ui::edArquivo(*t.janela)->setText(QString::fromStdString((t.pastaPrograma() / "pesquisa.xlsx").string()));
    ui::MaskEdit1(*t.janela)->setText(QStringLiteral("03/2020"));
    t.janela->gradeVisivel(true);
    t.dialogos.respostasConfirmacao = {true};
    ui::btnExecutar(*t.janela)->click();
    ASSERT_TRUE(aberturaPedida);
    EXPECT_EQ(menu, nullptr);
    EXPECT_TRUE(t.abertos.empty());
}

// Uma validação de verdade na janela: a pesquisa só tem o cabeçalho da classe V, com o terceiro
// nome trocado (uma crítica). O arquivo de críticas do SetUp é sobrescrito.
fs::path validarCabecalhoTrocado(JanelaDeTeste& t) {
    escreverBytes(t.pastaPrograma() / "vrt4.dll", "SBXX;5\r\n");
    orbe::planilha::PastaExportacao pesquisa;
    for (int p = 1; p <= 49; ++p)
        pesquisa.escrever(1, p, p == 3 ? std::string("ITEM_X") : orbe::itensNota(5, static_cast<std::uint8_t>(p)).str());
    const fs::path arquivo = t.pastaPrograma() / "pesquisa.xlsx";
    pesquisa.salvar(arquivo);
    ui::edArquivo(*t.janela)->setText(QString::fromStdString(arquivo.string()));
    ui::MaskEdit1(*t.janela)->setText(QStringLiteral("03/2020"));
    t.dialogos.respostasConfirmacao = {true};
    ui::btnExecutar(*t.janela)->click();
    QApplication::processEvents();
    return t.pastaPrograma() / "SBXXhvl032020.html";
}

TEST_F(MenuGrade, PlanilhaMarcadaDaValidacaoVaiParaAPastaTemporariaEAbre) {
    const fs::path relatorioExecucao = validarCabecalhoTrocado(t);
    ASSERT_EQ(t.abertos, std::vector<fs::path>{relatorioExecucao});
    QMenu* menu = abrirMenu(ui::grid(*t.janela)->viewport());
    ASSERT_NE(menu, nullptr);
    escolher(menu, kMarcada);
    ASSERT_EQ(t.abertos.size(), 2u);
    const fs::path marcada = t.abertos[1];
    EXPECT_EQ(marcada.parent_path(), t.pastaExportacao());
    EXPECT_EQ(marcada.filename(), "pesquisa_marcada_20200320_103015.xlsx");
    auto pasta = orbe::planilha::abrirPastaTrabalho(marcada);
    ASSERT_EQ(pasta->quantidadePlanilhas(), 3);
    EXPECT_EQ(pasta->nomePlanilha(3), "Resumo");
    EXPECT_EQ(std::string(pasta->texto(1, 3)), "ITEM_X");
    EXPECT_EQ(std::string(pasta->texto(1, 4)), "item_11");
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro) + t.dialogos.quantas(Tipo::Informacao), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // De novo no mesmo segundo: outro nome, o primeiro fica como estava.
    escolher(abrirMenu(ui::grid(*t.janela)->viewport()), kMarcada);
    ASSERT_EQ(t.abertos.size(), 3u);
    EXPECT_EQ(t.abertos[2].filename(), "pesquisa_marcada_20200320_103015_2.xlsx");
}

TEST_F(MenuGrade, PlanilhaMarcadaSoDeUmaValidacaoQueAGradeAindaMostra) {
    // A grade do SetUp veio do arquivo de críticas: não há validação para marcar.
    escolher(abrirMenu(ui::grid(*t.janela)->viewport()), kMarcada);
    EXPECT_TRUE(t.abertos.empty());
    ASSERT_EQ(t.dialogos.quantas(Tipo::Informacao), 1);
    EXPECT_TRUE(t.dialogos.textos(Tipo::Informacao)[0].contains(QStringLiteral("Executar")));

    // Depois de validar, a grade lida de novo do arquivo (a saída do mês) já não é a validação.
    validarCabecalhoTrocado(t);
    t.janela->preencherGrid();
    escolher(abrirMenu(ui::grid(*t.janela)->viewport()), kMarcada);
    EXPECT_EQ(t.abertos.size(), 1u);  // só o relatório da execução
    EXPECT_EQ(t.dialogos.quantas(Tipo::Informacao), 2);

    // A planilha mudou depois da validação: a caixa de erro diz por quê, nada se abre.
    validarCabecalhoTrocado(t);
    escreverBytes(t.pastaPrograma() / "pesquisa.xlsx", "outra coisa");
    escolher(abrirMenu(ui::grid(*t.janela)->viewport()), kMarcada);
    EXPECT_EQ(t.abertos.size(), 2u);  // os dois relatórios
    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    EXPECT_TRUE(t.dialogos.textos(Tipo::Erro)[0].contains(QStringLiteral("mudou depois da validação")));
    EXPECT_FALSE(t.dialogos.mostradas.back().comCursorOcupado);
    int naPastaTemporaria = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.pastaExportacao())) ++naPastaTemporaria;
    EXPECT_EQ(naPastaTemporaria, 0);  // o nome reservado não fica para trás
}

}  // namespace
