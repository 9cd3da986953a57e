// O que a janela mostra depois de uma execução: o fim em palavras (sem críticas, com o código
// de validação; ou quantas críticas), os botões do fim, os abridores que falham, e o Cancelar
// das perguntas, que deixa a janela como estava.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "apoio_janela.h"
#include "rules/catalogos_itens.h"
#include "sheet/exportacao.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/partes_pacote.h"
#include "tests/app/controles.h"

namespace {

using Tipo = CaixaMostrada::Tipo;
namespace fs = std::filesystem;

// Both helpers find a control by its object name, given as a string, so a renamed control goes
// unnoticed by the compiler and shows up as a failing test.
QString situacao(const TfrmValidacao& janela) { return ui::controle<QLabel>(janela, "lblSituacao")->text(); }
QPushButton* botao(const TfrmValidacao& janela, const char* nome) { return ui::controle<QPushButton>(janela, nome); }

// Passing false to gravarPesquisaSoCabecalho yields a sheet that ends with ierros() at 0; the
// tests that pass true count on exactly one criticism.
TEST(FimDaExecucao, SemCriticasDizQueEstaProntaComOCodigoParaCopiar) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    t.executar(gravarPesquisaSoCabecalho(t.pastaPrograma(), false));
    ASSERT_EQ(t.janela->ierros(), 0);
    EXPECT_TRUE(t.dialogos.mostradas.empty());

    EXPECT_TRUE(ui::controle<QWidget>(*t.janela, "painelSituacao")->isVisible());
    EXPECT_TRUE(situacao(*t.janela).startsWith(QStringLiteral("Nenhuma crítica — planilha pronta para envio")));
    auto* codigo = ui::controle<QLineEdit>(*t.janela, "edCodigoValidacao");
    EXPECT_TRUE(codigo->isVisible());
    EXPECT_TRUE(codigo->isReadOnly());
    // O mesmo código que o arquivo de críticas guarda na primeira linha.
    const std::string guardado = lerBytes(t.pastaPrograma() / "SBXX202003.vrt").substr(0, 20);
    // regex_match has to match the whole string, so a file with fewer than 20 bytes or with
    // lower-case digits fails here.
    EXPECT_TRUE(std::regex_match(guardado, std::regex("[0-9A-F]{20}"))) << guardado;
    // The screen adds the prefix to the 20 digits of the file, which makes 25 characters, and the
    // clipboard below must receive them with the prefix too.
    EXPECT_EQ(codigo->text(), QStringLiteral("ORBE-") + QString::fromStdString(guardado));
    botao(*t.janela, "btnCopiarCodigo")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), codigo->text());

    // O relatório já se abriu uma vez; os botões o abrem de novo e abrem a pasta do programa.
    ASSERT_EQ(t.abertos.size(), 1u);
    botao(*t.janela, "btnAbrirRelatorio")->click();
    botao(*t.janela, "btnAbrirPasta")->click();
    // The order matters: first the opening done by the run itself, then the one from
    // btnAbrirRelatorio, then the folder. The report name puts the month first (032020), while the
    // .vrt file puts the year first (202003).
    EXPECT_EQ(t.abertos, (std::vector<fs::path>{t.pastaPrograma() / "SBXXhvl032020.html",
                                                t.pastaPrograma() / "SBXXhvl032020.html", t.pastaPrograma()}));
    EXPECT_FALSE(botao(*t.janela, "btnAbrirMarcada")->isVisible());
}

TEST(FimDaExecucao, ComCriticasDizQuantasEOferecePlanilhaMarcada) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    t.executar(gravarPesquisaSoCabecalho(t.pastaPrograma(), true));
    ASSERT_EQ(t.janela->ierros(), 1);
    EXPECT_EQ(situacao(*t.janela), QStringLiteral("1 crítica encontrada — corrija a planilha e valide de novo."));
    EXPECT_FALSE(ui::controle<QLineEdit>(*t.janela, "edCodigoValidacao")->isVisible());
    botao(*t.janela, "btnAbrirMarcada")->click();
    // Entry 0 is the report that the run opened, so the marked sheet is entry 1. The assertion
    // protects that index on the next line.
    ASSERT_EQ(t.abertos.size(), 2u);
    EXPECT_EQ(t.abertos[1].parent_path(), t.pastaExportacao());
}

// Here the run starts from the keyboard instead of t.executar, because the point is what happens
// when the focus leaves the month field after the Enter.
TEST(FimDaExecucao, EnterNoMesESaidaDaEdicaoGuardamAExecucaoParaAPlanilhaMarcada) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    const fs::path pesquisa = gravarPesquisaSoCabecalho(t.pastaPrograma(), true);
    t.janela->escolherPlanilha(QString::fromStdString(orbe::sistema::utf8DoCaminho(pesquisa)));
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    // Just the digits are typed. The slash belongs to the mask, so 032020 becomes 03/2020.
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("032020"));
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Return);
    ASSERT_EQ(t.janela->ierros(), 1);
    // O foco sai do mês (a saída relê o arquivo de críticas do mesmo mês) e vai para a grade.
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Tab);
    QApplication::processEvents();
    ui::grid(*t.janela)->setFocus();
    QApplication::processEvents();
    botao(*t.janela, "btnAbrirMarcada")->click();
    // No information box plus a second opened path show that re-reading the criticism file of the
    // same month did not discard the result of the run.
    EXPECT_EQ(t.dialogos.quantas(Tipo::Informacao), 0);
    ASSERT_EQ(t.abertos.size(), 2u);
    EXPECT_TRUE(t.abertos[1].filename().string().starts_with("pesquisa_marcada_"));
}

TEST(FimDaExecucao, RelatorioQueNenhumProgramaAbreGanhaUmaCaixaComONome) {
    JanelaDeTeste t;
    // The opener is told to fail with this text. The validation still finishes without criticisms,
    // and it is the opening of its report that goes wrong.
    t.falhaAbridor = "Nenhum programa do computador abriu o arquivo.";
    t.criar();
    t.mostrar();
    t.executar(gravarPesquisaSoCabecalho(t.pastaPrograma(), false));
    // Has to stop the test when the count differs, since the next line reads element 0 of the
    // error texts.
    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    const QString texto = t.dialogos.textos(Tipo::Erro)[0];
    EXPECT_TRUE(texto.contains(QStringLiteral("o relatório"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromStdString((t.pastaPrograma() / "SBXXhvl032020.html").string())));
    // O fim da execução continua dito na janela.
    EXPECT_TRUE(situacao(*t.janela).startsWith(QStringLiteral("Nenhuma crítica")));
}

#ifndef _WIN32
// O xdg-open começa mesmo sem navegador: só o código de saída dele diz que nada abriu.
class XdgOpenFalso : public ::testing::Test {
protected:
    // PATH belongs to the whole process, so it is saved here and put back in TearDown; otherwise
    // the tests that follow would look for programs in a temporary folder.
    void SetUp() override { antes_ = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", antes_); }
    // Puts a fake xdg-open in front of the window. An empty script writes no file, which stands
    // for a computer where the program is not installed.
    void comXdgOpen(const std::string& roteiro) {
        if (!roteiro.empty()) {
            const fs::path xdg = bin_.caminho() / "xdg-open";
            escreverBytes(xdg, roteiro);
            // Without the execute permission the script would be there but could not be started,
            // and the test would see a different failure.
            fs::permissions(xdg, fs::perms::owner_all);
        }
        // PATH is replaced, not extended, so an xdg-open installed on the machine cannot answer in
        // place of the fake. The scripts still work because they name /bin/sh by its full path and
        // exit is built into the shell.
        qputenv("PATH", QByteArray::fromStdString(bin_.caminho().string()));
    }
    // Reaches the report without running a validation: writes the criticism file, loads it into
    // the grid and calls the double click. The window comes from the caller, which still needs its
    // folder to build the expected path.
    QString caixaDeErro(JanelaDeTeste& t) {
        gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1});
        t.abridorDoSistema = true;
        t.criar();
        t.mostrar();
        t.janela->definirMes(QStringLiteral("03/2020"));
        t.janela->preencherGrid();
        t.janela->gridDblClick(nullptr);
        // The box may come after gridDblClick returns, so events are processed until it appears,
        // for up to 5 seconds. It is an EXPECT because the ASSERT macros of GoogleTest do not
        // compile in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.dialogos.quantas(Tipo::Erro) > 0; }, 5000));
        // With no box the empty text avoids reading element 0 of an empty list, and the check in
        // the caller fails as well.
        return t.dialogos.quantas(Tipo::Erro) ? t.dialogos.textos(Tipo::Erro)[0] : QString();
    }
    PastaTemporaria bin_;
    QByteArray antes_;
};

TEST_F(XdgOpenFalso, CodigoDeSaidaDeErroViraCaixaComONomeDoRelatorio) {
    // The 4 has no meaning of its own here; it must reappear in the message as "código 4", which
    // proves that the exit code was read.
    comXdgOpen("#!/bin/sh\nexit 4\n");
    JanelaDeTeste t;
    const QString texto = caixaDeErro(t);
    EXPECT_TRUE(texto.contains(QString::fromStdString((t.pastaPrograma() / "SBXXhvl032020.html").string())))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("código 4"))) << texto.toStdString();
}

TEST_F(XdgOpenFalso, SemXdgOpenACaixaDizQueEleFalta) {
    comXdgOpen("");
    JanelaDeTeste t;
    EXPECT_TRUE(caixaDeErro(t).contains(QStringLiteral("xdg-open"))) << "";
}

TEST_F(XdgOpenFalso, XdgOpenQueAbreNaoMostraCaixa) {
    comXdgOpen("#!/bin/sh\nexit 0\n");
    JanelaDeTeste t;
    // The steps of caixaDeErro are repeated because that helper expects a box, and here none may
    // appear.
    gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1});
    t.abridorDoSistema = true;
    t.criar();
    t.mostrar();
    t.janela->definirMes(QStringLiteral("03/2020"));
    t.janela->preencherGrid();
    t.janela->gridDblClick(nullptr);
    // The absence of a box gives nothing to wait for, so a fixed 300 ms lets the script end and
    // its exit code be handled before the count.
    QTest::qWait(300);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 0);
}
#endif

// ---- Cancelar ----

TEST(Cancelar, NaPerguntaDoArquivoEncontradoAJanelaFicaComoEstava) {
    JanelaDeTeste t;
    t.mostrarComGrade();  // 03/2020 com duas críticas, do arquivo
    const fs::path pesquisa = gravarPesquisaSoCabecalho(t.pastaPrograma(), true);
    const std::string arquivoAntes = lerBytes(t.pastaPrograma() / "SBXX202003.vrt");
    // The counter is set to 2 so that a kept value can be told from the 1 that validating this
    // sheet would produce.
    t.janela->definirIerros(2);
    // A false in the script of answers is the Cancelar of the confirmation.
    t.dialogos.respostasConfirmacao = {false};
    t.executar(pesquisa);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 1);
    QAbstractItemModel* modelo = ui::grid(*t.janela)->model();
    ASSERT_EQ(modelo->rowCount(), 2);
    EXPECT_EQ(modelo->index(0, 6).data().toString(), QStringLiteral("Valor [X] inválido"));
    EXPECT_EQ(modelo->index(1, 3).data().toString(), QStringLiteral("José"));
    EXPECT_EQ(t.janela->ierros(), 2);
    EXPECT_FALSE(ui::controle<QWidget>(*t.janela, "painelSituacao")->isVisible());
    // Compared byte by byte with the copy read before the run, so even a rewrite that kept two
    // criticisms but changed a character would show.
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "SBXX202003.vrt"), arquivoAntes);
    EXPECT_TRUE(t.abertos.empty());
}

TEST(Cancelar, NaPerguntaDepoisDeUmaExecucaoGuardaAExecucao) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    const fs::path pesquisa = gravarPesquisaSoCabecalho(t.pastaPrograma(), true);
    // This first run finds no file for the month and asks nothing. It leaves one behind, and that
    // is why the second run asks; the count of 1 below covers both.
    t.executar(pesquisa);
    ASSERT_EQ(t.janela->ierros(), 1);
    t.dialogos.respostasConfirmacao = {false};
    t.executar(pesquisa);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 1);
    EXPECT_EQ(ui::grid(*t.janela)->model()->rowCount(), 1);
    EXPECT_TRUE(situacao(*t.janela).startsWith(QStringLiteral("1 crítica")));
    // A planilha marcada ainda é a da execução de antes.
    botao(*t.janela, "btnAbrirMarcada")->click();
    EXPECT_EQ(t.dialogos.quantas(Tipo::Informacao), 0);
    // One path is the report of the first run and the other the marked sheet just opened, so the
    // cancelled run opened nothing.
    EXPECT_EQ(t.abertos.size(), 2u);
}

}  // namespace

namespace {

// Uma pesquisa de SBXX (classe V) sem críticas com linhas bastantes para a execução passar pelo
// andamento (e pelo Cancelar) durante a leitura.
fs::path gravarPesquisaLonga(const fs::path& pasta) {
    // The class 5 recorded for SBXX is the same one passed to itensNota below, so the titles of
    // the header fit the airport.
    escreverBytes(pasta / "vrt4.dll", "SBXX;5\r\n");
    orbe::planilha::PastaExportacao pesquisa;
    for (int p = 1; p <= 49; ++p) pesquisa.escrever(1, p, orbe::itensNota(5, static_cast<std::uint8_t>(p)).str());
    for (int linha = 2; linha <= 3 * orbe::JanelaValidacao::kLinhasPorAndamento; ++linha)
        for (int p = 1; p <= 34; ++p) pesquisa.escrever(linha, p, "x");
    const fs::path arquivo = pasta / "longa.xlsx";
    pesquisa.salvar(arquivo);
    return arquivo;
}

TEST(Cancelar, DuranteAExecucaoNadaMudaNaPastaNemNaJanela) {
    JanelaDeTeste t;
    t.mostrarComGrade();  // 03/2020 com duas críticas, do arquivo
    const fs::path pesquisa = gravarPesquisaLonga(t.pastaPrograma());
    escreverBytes(t.pastaPrograma() / "SBXXhvl032020.html", "relatório de antes");
    // Taken after the sheet and the old report are in place, so a difference later can come from
    // nothing but the run.
    const auto antes = orbe::teste::conteudoDaPasta(t.pastaPrograma());
    // The month already has a file, so the question must be accepted for the run to reach the
    // reading, where the button cancels it.
    t.dialogos.respostasConfirmacao = {true};
    bool viuCancelar = false;
    // O clique chega quando a execução processa as mensagens, já lendo a planilha.
    QTimer::singleShot(0, t.janela.get(), [&] {
        QPushButton* cancelar = botao(*t.janela, "btnCancelar");
        // Read before the click, because the button is hidden again once the run ends.
        viuCancelar = cancelar->isVisible();
        cancelar->click();
    });
    t.executar(pesquisa);
    EXPECT_TRUE(viuCancelar);
    EXPECT_EQ(orbe::teste::conteudoDaPasta(t.pastaPrograma()), antes);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 0);
    EXPECT_TRUE(t.abertos.empty());
    EXPECT_EQ(ui::grid(*t.janela)->model()->rowCount(), 2);
    EXPECT_EQ(ui::grid(*t.janela)->model()->index(1, 3).data().toString(), QStringLiteral("José"));
    EXPECT_TRUE(situacao(*t.janela).startsWith(QStringLiteral("Validação cancelada")));
    EXPECT_FALSE(botao(*t.janela, "btnCancelar")->isVisible());
    // Cancelling must also undo the running state and the wait cursor; Qt returns a null pointer
    // when no override cursor is set.
    EXPECT_FALSE(t.janela->emExecucao());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Cancelar, FecharAJanelaDuranteAExecucaoParaEFechaDepois) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    const fs::path pesquisa = gravarPesquisaLonga(t.pastaPrograma());
    // Starts as true so that the check below also fails if the timer never fires.
    bool fechouNaHora = true;
    // close() returns false when the window refuses to close. During a run the request stops the
    // validation first, and the closing itself comes later.
    QTimer::singleShot(0, t.janela.get(), [&] { fechouNaHora = t.janela->close(); });
    t.executar(pesquisa);
    EXPECT_FALSE(fechouNaHora);
    EXPECT_FALSE(fs::exists(t.pastaPrograma() / "SBXX202003.vrt"));
    // The window closes through the event loop after executar has returned, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.janela->isVisible(); }, 2000));
}

}  // namespace

namespace {

// ---- Depois de corrigir: a vigia da planilha e a nova validação ----

TEST(ValidarDeNovo, PlanilhaSalvaDeNovoOfereceAValidacaoComOkPadrao) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    const fs::path pesquisa = gravarPesquisaSoCabecalho(t.pastaPrograma(), true);
    t.executar(pesquisa);
    ASSERT_EQ(t.janela->ierros(), 1);
    QWidget* linha = ui::controle<QWidget>(*t.janela, "linhaPlanilhaMudou");
    EXPECT_FALSE(linha->isVisible());
    // Gives the watch on the sheet time to raise a false notice before the file is really changed.
    QTest::qWait(1200);
    EXPECT_FALSE(linha->isVisible()) << "nada mudou ainda";

    // O usuário corrige o título no programa de planilhas e salva.
    gravarPesquisaSoCabecalho(t.pastaPrograma(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha->isVisible(); }, 5000));
    t.dialogos.respostasConfirmacao = {true};
    botao(*t.janela, "btnValidarDeNovo")->click();
    ASSERT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 1);
    // The user has just asked for a new validation of this sheet and month, so OK is the default
    // button of the question about the existing file.
    EXPECT_TRUE(t.dialogos.mostradas.back().okPadrao);
    EXPECT_EQ(t.janela->ierros(), 0);
    EXPECT_TRUE(situacao(*t.janela).startsWith(QStringLiteral("Nenhuma crítica")));
    EXPECT_FALSE(linha->isVisible());

    // Outro mês da mesma planilha: a pergunta volta a ter o Cancelar por padrão.
    gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1});  // SBXX202003.vrt de novo
    // April needs a file of its own, even one with a single empty line, or the run would have
    // nothing to ask about.
    escreverBytes(t.pastaPrograma() / "SBXX202004.vrt", "\r\n");
    t.dialogos.respostasConfirmacao = {false};
    t.executar(pesquisa, QStringLiteral("04/2020"));
    ASSERT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 2);
    EXPECT_FALSE(t.dialogos.mostradas.back().okPadrao);
}

}  // namespace

namespace {

TEST(DuploClique, NaCriticaAbreAPlanilhaMarcadaNaCelulaComANotaAVista) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    t.executar(gravarPesquisaSoCabecalho(t.pastaPrograma(), true));  // crítica em C1
    ASSERT_EQ(t.abertos.size(), 1u);
    QTableView* grid = ui::grid(*t.janela);
    // In a table view the cells live in the viewport, and visualRect gives its coordinates, so the
    // click goes there and not to the grid itself.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    ASSERT_EQ(t.abertos.size(), 2u);
    EXPECT_TRUE(t.abertos[1].filename().string().starts_with("pesquisa_marcada_"));
    // An .xlsx is a ZIP file, so its parts can be read directly, with no spreadsheet program.
    orbe::planilha::ArquivoZip marcada(t.abertos[1]);
    const std::string pesquisa = marcada.lerParte("xl/worksheets/sheet1.xml");
    EXPECT_NE(pesquisa.find("activeCell=\"C1\""), std::string::npos) << pesquisa.substr(0, 800);
    bool notaAVista = false;
    // The note boxes are kept in .vml parts; it is enough that one of them has a visible note.
    for (const std::string& nome : marcada.nomes())
        if (nome.ends_with(".vml")) notaAVista |= marcada.lerParte(nome).find("visibility:visible") != std::string::npos;
    EXPECT_TRUE(notaAVista);

    // O relatório continua no menu; e sem validação nesta janela o duplo clique abre o relatório.
    t.janela->preencherGrid();
    // The cell and the gesture are the same as before. The preencherGrid call in between is what
    // sends the double click to the report instead of the marked sheet.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    ASSERT_EQ(t.abertos.size(), 3u);
    EXPECT_EQ(t.abertos[2].filename(), "SBXXhvl032020.html");
}

}  // namespace
