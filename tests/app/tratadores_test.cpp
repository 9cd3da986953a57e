// Os tratadores da janela: Buscar, saída do mês, Enter, a execução, o duplo clique na grade,
// a proteção contra uma segunda execução e a exportação.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <new>

#include "tests/app/controles.h"
#include "app/edicao_mes.h"
#include "apoio_janela.h"
#include "base/codigo_pagina.h"
#include "base/regional.h"
#include "results/exportacao_resultados.h"
#include "sheet/pasta_trabalho.h"

namespace {

using Tipo = CaixaMostrada::Tipo;
namespace fs = std::filesystem;


TEST(Buscar, CancelarDepoisDeEscolherDeixaAPlanilhaEscolhida) {
    JanelaDeTeste t;
    t.dialogos.arquivosEscolhidos = {QStringLiteral("/dados/pesquisa março.xlsx"), std::nullopt};
    t.criar();
    t.mostrar();
    ui::btnAbrirArquivo(*t.janela)->click();
    EXPECT_EQ(t.janela->entradas().planilha, fs::path(u8"/dados/pesquisa março.xlsx"));
    ui::btnAbrirArquivo(*t.janela)->click();
    EXPECT_EQ(t.janela->entradas().planilha, fs::path(u8"/dados/pesquisa março.xlsx"));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 2);
}

TEST(Buscar, DuploCliqueNoCampoClicaBuscar) {
    JanelaDeTeste t;
    t.dialogos.arquivosEscolhidos = {QStringLiteral("/dados/p.xlsx")};
    t.criar();
    t.mostrar();
    QTest::mouseDClick(ui::edArquivo(*t.janela), Qt::LeftButton);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 1);
    EXPECT_EQ(ui::edArquivo(*t.janela)->text(), QStringLiteral("/dados/p.xlsx"));
}

class SaidaDoMes : public ::testing::Test {
protected:
    void SetUp() override {
        t.criar();
        t.mostrar();
        ui::MaskEdit1(*t.janela)->setFocus();
        QApplication::processEvents();
    }
    void digitarESair(const QString& mes) {
        QTest::keyClicks(ui::MaskEdit1(*t.janela), mes);
        QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Tab);
        QApplication::processEvents();
    }
    JanelaDeTeste t;
};

TEST_F(SaidaDoMes, PreencheAGradeQuandoOArquivoDeCriticasExisteEAGradeSegueOculta) {
    gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1, kCritica2});
    digitarESair(QStringLiteral("032020"));
    QAbstractItemModel* modelo = ui::grid(*t.janela)->model();
    ASSERT_EQ(modelo->rowCount(), 2);
    EXPECT_EQ(modelo->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Análise"));
    EXPECT_EQ(modelo->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(modelo->index(0, 6).data().toString(), QStringLiteral("Valor [X] inválido"));
    EXPECT_EQ(modelo->index(1, 3).data().toString(), QStringLiteral("José"));
    EXPECT_FALSE(ui::grid(*t.janela)->isVisible());
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST_F(SaidaDoMes, SemArquivoDoMesAGradeFicaVaziaEAFaixaDizPorque) {
    gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1, kCritica2});
    digitarESair(QStringLiteral("032020"));
    ASSERT_EQ(ui::grid(*t.janela)->model()->rowCount(), 2);
    // Outro mês, sem arquivo de críticas: as de março não ficam na grade como se fossem de abril.
    ui::MaskEdit1(*t.janela)->setFocus();
    ui::MaskEdit1(*t.janela)->selectAll();
    digitarESair(QStringLiteral("042020"));
    QAbstractItemModel* modelo = ui::grid(*t.janela)->model();
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->index(0, 6).data().toString(), QString());
    EXPECT_EQ(modelo->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Análise"));
    EXPECT_EQ(ui::controle<QLabel>(*t.janela, "lblSituacao")->text(),
              QStringLiteral("Nenhuma validação guardada de SBXX para 04/2020."));
    EXPECT_TRUE(ui::controle<QWidget>(*t.janela, "painelSituacao")->isVisible());
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

// Pasta do programa pronta para uma execução de SBXX, classe V, março de 2020.
void prepararExecucao(JanelaDeTeste& t) {
    escreverBytes(t.pastaPrograma() / "vrt4.dll", "SBXX;5\r\n");
    escreverBytes(t.pastaPrograma() / "pesquisa.xlsx", "falsa");
}

void preencherCampos(JanelaDeTeste& t) {
    ui::edArquivo(*t.janela)->setText(QString::fromStdString((t.pastaPrograma() / "pesquisa.xlsx").string()));
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("032020"));
}

TEST(Executar, EnterNoMesExecutaComOFocoNaEdicao) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Return);
    EXPECT_EQ(t.dialogos.textos(Tipo::Informacao),
              std::vector<QString>{QStringLiteral("Período de referência do arquivo não preenchido.")});
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::MaskEdit1(*t.janela)));
}

TEST(Executar, EnterSoltoSemApertoNaEdicaoNaoExecuta) {
    // Como o Enter que fecha uma caixa de mensagem: o aperto foi da caixa, a soltura chega aqui.
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyRelease(ui::MaskEdit1(*t.janela), Qt::Key_Return);
    QTest::keyRelease(ui::MaskEdit1(*t.janela), Qt::Key_Enter);
    EXPECT_TRUE(t.dialogos.mostradas.empty());
    // O Enter do teclado numérico, apertado e solto aqui, executa.
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Informacao), 1);
}

TEST(Executar, OutraTeclaSoltaNaoExecuta) {
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Space);
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_M);
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST(Executar, ExecucaoComCriticasMostraAGradeComAsLinhas) {
    JanelaDeTeste t;
    int aberturas = 0;
    t.abridorPasta = [&aberturas](const fs::path&) {
        ++aberturas;
        return std::make_unique<PastaSoCabecalho>("x", 49);
    };
    prepararExecucao(t);
    t.criar();
    t.mostrar();
    preencherCampos(t);
    ui::btnExecutar(*t.janela)->click();

    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 0) << (t.dialogos.mostradas.empty() ? QString() : t.dialogos.mostradas[0].texto).toStdString();
    EXPECT_EQ(t.janela->ierros(), 49);  // cada título errado é uma crítica
    EXPECT_TRUE(ui::grid(*t.janela)->isVisible());
    ASSERT_EQ(ui::grid(*t.janela)->model()->rowCount(), 49);
    EXPECT_EQ(ui::grid(*t.janela)->model()->headerData(48, Qt::Vertical).toString(), QStringLiteral("49"));
    EXPECT_EQ(ui::grid(*t.janela)->model()->index(0, 6).data().toString(),
              QStringLiteral("Cabeçalho não está de acordo com a norma vigente."));
    EXPECT_TRUE(fs::exists(t.pastaPrograma() / "SBXX202003.vrt"));
    EXPECT_EQ(t.abertos, std::vector<fs::path>{t.pastaPrograma() / "SBXXhvl032020.html"});
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "orbe.jpg"), t.janela->bytesLogo());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ui::ProgressBar1(*t.janela)->isVisible());
    EXPECT_FALSE(ui::Label4(*t.janela)->isVisible());
    EXPECT_FALSE(t.janela->emExecucao());
}

TEST(Executar, FaltaDeMemoriaVaiParaACaixaDeErroEmPortugues) {
    JanelaDeTeste t;
    t.abridorPasta = [](const fs::path&) -> std::unique_ptr<orbe::planilha::PastaTrabalho> {
        throw std::bad_alloc();
    };
    prepararExecucao(t);
    t.criar();
    t.mostrar();
    preencherCampos(t);
    ui::btnExecutar(*t.janela)->click();

    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    const QString texto = t.dialogos.mostradas.back().texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Memória insuficiente para validar a pasta de trabalho"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("bad_alloc"))) << texto.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(t.janela->emExecucao());
}

TEST(Executar, SegundoCliqueOuEnterDuranteAExecucaoNaoFazNada) {
    JanelaDeTeste t;
    int aberturas = 0;
    TfrmValidacao* janela = nullptr;
    t.abridorPasta = [&](const fs::path&) {
        ++aberturas;
        // Como se o usuário clicasse e apertasse Enter quando a execução processa mensagens.
        EXPECT_TRUE(janela->emExecucao());
        ui::btnExecutar(*janela)->click();
        QTest::keyClick(ui::MaskEdit1(*janela), Qt::Key_Return);
        // O caminho que a execução ainda vai ler (o código de validação) não pode mudar.
        ui::btnAbrirArquivo(*janela)->click();
        return std::make_unique<PastaSoCabecalho>("x", 49);
    };
    prepararExecucao(t);
    t.criar();
    janela = t.janela.get();
    t.mostrar();
    preencherCampos(t);
    ui::btnExecutar(*t.janela)->click();

    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 0);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 0);
    EXPECT_EQ(t.janela->entradas().planilha, t.pastaPrograma() / "pesquisa.xlsx");
    EXPECT_EQ(t.abertos.size(), 1u);
    EXPECT_FALSE(t.janela->emExecucao());

    // Terminada, a próxima pressão executa de novo (o arquivo já existe: pede confirmação).
    ui::btnExecutar(*t.janela)->click();
    EXPECT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 1);
}

class DuploCliqueGrade : public ::testing::Test {
protected:
    void SetUp() override {
        t.mostrarComGrade();
        QApplication::processEvents();
    }
    fs::path relatorio() const { return t.pastaPrograma() / "SBXXhvl032020.html"; }
    JanelaDeTeste t;
};

TEST_F(DuploCliqueGrade, GravaORelatorioDeVisualizacaoEAbre) {
    QTest::mouseDClick(ui::grid(*t.janela)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(fs::exists(relatorio()));
    const std::string pagina = lerBytes(relatorio());
    EXPECT_NE(pagina.find("<title>TULM - Relat\xF3rio de Cr\xEDtica Arquivo Recebido</title>"), std::string::npos);
    EXPECT_NE(pagina.find("Jos\xE9<br>"), std::string::npos);
    EXPECT_EQ(t.abertos, std::vector<fs::path>{relatorio()});
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "orbe.jpg"), t.janela->bytesLogo());
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST_F(DuploCliqueGrade, TambemNosTitulos) {
    QTest::mouseDClick(ui::grid(*t.janela)->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(20, 10));
    EXPECT_EQ(t.abertos, std::vector<fs::path>{relatorio()});
}

TEST_F(DuploCliqueGrade, LogotipoSemPermissaoAvisaENaoFazMaisNada) {
    fs::create_directory(t.pastaPrograma() / "orbe.jpg");  // o logotipo não pode ser gravado
    t.janela->gridDblClick(ui::grid(*t.janela));
    EXPECT_EQ(t.dialogos.textos(Tipo::Informacao),
              std::vector<QString>{QStringLiteral("Você não tem permissão para executar esta ação!")});
    EXPECT_FALSE(fs::exists(relatorio()));
    EXPECT_TRUE(t.abertos.empty());
}

TEST_F(DuploCliqueGrade, ContagemInvalidaNoCabecalhoVaiParaACaixaDeErro) {
    t.janela->grade().definirCelula(2, 7, "muitas");
    t.janela->gridDblClick(ui::grid(*t.janela));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    EXPECT_TRUE(t.abertos.empty());
}

TEST(JanelaValidacao, BarraDeProgressoPosicaoSempreDentroDosLimites) {
    JanelaDeTeste t;
    t.criar();
    TfrmValidacao& j = *t.janela;
    EXPECT_EQ(j.progressoPosicao(), 0);
    j.progressoMaximo(1000);
    j.definirProgressoPosicao(999);
    j.progressoMaximo(10);  // a posição fica no novo máximo, não volta ao começo
    EXPECT_EQ(j.progressoPosicao(), 10);
    j.definirProgressoPosicao(50);
    EXPECT_EQ(j.progressoPosicao(), 10);
    j.definirProgressoPosicao(-3);
    EXPECT_EQ(j.progressoPosicao(), 0);
    j.rotuloProgresso("Processando Cr\xEDticas:");
    EXPECT_EQ(ui::Label4(j)->text(), QStringLiteral("Processando Críticas:"));
}

TEST(JanelaValidacao, CursorOcupadoSempreEmpata) {
    JanelaDeTeste t;
    t.criar();
    t.janela->cursorOcupado(true);
    t.janela->cursorOcupado(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    t.janela->cursorOcupado(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    t.janela->cursorOcupado(true);
    t.janela.reset();  // fechar a janela com o cursor de espera não o deixa preso
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(JanelaValidacao, MensagensConvertidasDeWindows1252) {
    JanelaDeTeste t;
    t.dialogos.respostasConfirmacao = {true};
    t.criar();
    t.janela->mensagemInformacao("Per\xEDodo");
    EXPECT_TRUE(t.janela->mensagemConfirmacao("Deseja continuar?"));
    EXPECT_FALSE(t.janela->mensagemConfirmacao("De novo?"));
    t.janela->mensagemSimples("A pasta de trabalho \x93x\x94");
    t.janela->mensagemErro("Não foi possível");
    ASSERT_EQ(t.dialogos.mostradas.size(), 5u);
    EXPECT_EQ(t.dialogos.mostradas[0].texto, QStringLiteral("Período"));
    EXPECT_EQ(t.dialogos.mostradas[3].tipo, Tipo::Simples);
    EXPECT_EQ(t.dialogos.mostradas[3].texto, QStringLiteral("A pasta de trabalho “x”"));
    EXPECT_EQ(t.dialogos.mostradas[4].tipo, Tipo::Erro);
    EXPECT_EQ(t.dialogos.mostradas[4].texto, QStringLiteral("Não foi possível"));
}

}  // namespace

namespace {

struct CasoExportacao {
    const char* nome;
    bool comArquivo;
    std::vector<std::string> criticas;
    int linhas;  // linhas da planilha Relatório: as da grade
};

class Exportacao : public ::testing::TestWithParam<CasoExportacao> {};

TEST_P(Exportacao, CopiaLinhasEColunasVisiveisDaGradeParaUmaPastaNova) {
    const CasoExportacao& caso = GetParam();
    JanelaDeTeste t;
    if (caso.comArquivo) gravarArquivoCriticasSbxx(t.pastaPrograma(), caso.criticas);
    t.criar();
    t.mostrar();
    ui::MaskEdit1(*t.janela)->setText(QStringLiteral("03/2020"));
    t.janela->preencherGrid();
    t.janela->btnPDFClick(nullptr);

    ASSERT_EQ(t.abertos.size(), 1u);
    // Na pasta temporária do usuário: a pasta do programa não acumula exportações.
    EXPECT_EQ(t.abertos[0].parent_path(), t.pastaExportacao());
    EXPECT_EQ(t.abertos[0].extension(), ".xlsx");
    EXPECT_TRUE(t.dialogos.mostradas.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    auto pasta = orbe::planilha::abrirPastaTrabalho(t.abertos[0]);
    ASSERT_EQ(pasta->quantidadePlanilhas(), 1);
    EXPECT_EQ(orbe::utf8DeWin1252(pasta->nomePlanilha(1)), "Relatório");
    const orbe::GradeResultados& grade = t.janela->grade();
    ASSERT_EQ(grade.quantidadeLinhas(), caso.linhas);
    for (int r = 0; r < caso.linhas + 1; ++r)
        for (int c = 0; c < 8; ++c) {
            // A coluna 7 (o cabeçalho do arquivo) e as linhas além da grade ficam vazias.
            std::string esperado = c < 7 ? std::string(grade.celula(r, c)) : std::string();
            // A ordem e a linha vão como números: sem o ponto de milhar da grade.
            const auto numero = orbe::regional::lerInteiroComMilhar(esperado);
            const bool deNumero = r > 0 && (c == orbe::kColunaOrdem || c == orbe::kColunaLinha) && numero;
            if (deNumero) esperado = std::to_string(*numero);
            EXPECT_EQ(std::string(pasta->texto(r + 1, c + 1)), esperado) << r << "," << c;
            EXPECT_EQ(pasta->valor(r + 1, c + 1).tipo == orbe::planilha::ValorCelula::Tipo::Numero, deNumero)
                << r << "," << c;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Grades, Exportacao,
    ::testing::Values(
        CasoExportacao{"tres_criticas", true, {kCritica1, kCritica2, "16/03/2020;10:00;Ana;1.234;SEXO;Valor [<&>] ruim"}, 4},
        CasoExportacao{"sem_criticas", true, {}, 2},
        CasoExportacao{"nunca_preenchida", false, {}, 2}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(Exportacao, SemPastaDadaVaiParaATemporariaDoUsuario) {
    PastaTemporaria pasta;
    escreverBytes(pasta.caminho() / "vrt.dll", "SBXX\r\n");
    DialogosRoteiro dialogos;
    RelogioFixo relogio;
    std::vector<fs::path> abertos;
    TfrmValidacao janela(AmbienteJanela{pasta.caminho(), dialogos, relogio,
                                        [&](const fs::path& p) { abertos.push_back(p); }});
    janela.btnPDFClick(nullptr);
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_TRUE(fs::equivalent(abertos[0].parent_path(), fs::temp_directory_path()));
    EXPECT_TRUE(dialogos.mostradas.empty());
    fs::remove(abertos[0]);
}

TEST(Exportacao, CadaUsoGravaOutraPastaEFalhaVaiParaACaixaDeErro) {
    JanelaDeTeste t;
    gravarArquivoCriticasSbxx(t.pastaPrograma(), {kCritica1});
    // O nome do momento já foi tomado (outra exportação, outra janela): fica intacto.
    const fs::path tomado = t.pastaExportacao() / "Relatorio_20200320_103015.xlsx";
    escreverBytes(tomado, "de outra");
    t.criar();
    t.mostrar();
    t.janela->btnPDFClick(nullptr);
    t.janela->btnPDFClick(nullptr);
    ASSERT_EQ(t.abertos.size(), 2u);
    EXPECT_NE(t.abertos[0], t.abertos[1]);
    EXPECT_NE(t.abertos[0], tomado);
    EXPECT_NE(t.abertos[1], tomado);
    EXPECT_EQ(lerBytes(tomado), "de outra");
    EXPECT_TRUE(fs::exists(t.abertos[0]));
    EXPECT_TRUE(fs::exists(t.abertos[1]));

    fs::remove_all(t.pastaExportacao());  // a pasta some: a gravação falha
    t.janela->btnPDFClick(nullptr);
    EXPECT_EQ(t.abertos.size(), 2u);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    EXPECT_TRUE(t.dialogos.textos(Tipo::Erro)[0].contains(
        QString::fromStdString(t.pastaExportacao().string())));
    // O cursor normal volta antes de a caixa aparecer.
    EXPECT_FALSE(t.dialogos.mostradas.back().comCursorOcupado);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
