// O MaskEdit1: o que se lê do texto, e a saída recusada com o ano incompleto.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/app/controles.h"
#include "app/edicao_mes.h"
#include "apoio_janela.h"

// Textos legíveis nas falhas.
void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

namespace {

using Tipo = CaixaMostrada::Tipo;

struct CasoDigitacao {
    const char* nome;
    int posicaoInicial;
    const char* teclas;
    const char* lido;
};

class DigitacaoMes : public ::testing::TestWithParam<CasoDigitacao> {};

TEST_P(DigitacaoMes, PosicaoNaoDigitadaLeComoBranco) {
    EdicaoMes edicao;
    edicao.setCursorPosition(GetParam().posicaoInicial);
    QTest::keyClicks(&edicao, QString::fromLatin1(GetParam().teclas));
    EXPECT_EQ(edicao.textoMes(), QString::fromLatin1(GetParam().lido));
    EXPECT_EQ(edicao.textoMes().size(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, DigitacaoMes,
    ::testing::Values(CasoDigitacao{"intocada", 0, "", "  /    "},
                      CasoDigitacao{"completa", 0, "032020", "03/2020"},
                      CasoDigitacao{"barra_digitada", 0, "03/2020", "03/2020"},
                      CasoDigitacao{"so_um_digito", 0, "3", "3 /    "},
                      CasoDigitacao{"mes_em_branco", 3, "2020", "  /2020"},
                      CasoDigitacao{"letras_recusadas", 0, "ab", "  /    "},
                      CasoDigitacao{"ano_incompleto", 0, "0320", "03/20  "},
                      CasoDigitacao{"sobra_ignorada", 0, "03202099", "03/2020"},
                      // Com "!", a barra digitada antes de encher o mês o alinha à direita.
                      CasoDigitacao{"mes_curto_com_barra", 0, "3/2020", " 3/2020"},
                      CasoDigitacao{"mes_curto_so_a_barra", 0, "3/", " 3/    "},
                      CasoDigitacao{"barra_no_meio_do_mes", 1, "3/2020", " 3/2020"},
                      CasoDigitacao{"so_a_barra", 0, "/2020", "  /2020"},
                      CasoDigitacao{"barra_de_novo_no_ano", 0, "3/20/20", " 3/2020"}),
    [](const auto& p) { return std::string(p.param.nome); });

class SaidaMes : public ::testing::Test {
protected:
    void SetUp() override {
        t.criar();
        t.mostrar();
        ui::MaskEdit1(*t.janela)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), ui::MaskEdit1(*t.janela));
    }
    void sairComTab() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    JanelaDeTeste t;
};

TEST_F(SaidaMes, AnoIncompletoDepoisDeMudarRecusaEGuardaOFoco) {
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("0320"));
    sairComTab();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::MaskEdit1(*t.janela)));
    // Só a recusa: o MaskEdit1Exit (que daria erro de conversão com "03/20  ") não correu.
    ASSERT_EQ(t.dialogos.mostradas.size(), 1u);
    EXPECT_EQ(t.dialogos.mostradas[0].tipo, Tipo::Erro);
    EXPECT_EQ(t.dialogos.mostradas[0].texto, EdicaoMes::mensagemEntradaInvalida());

    // Sair de novo sem mudar nada ainda recusa.
    sairComTab();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::MaskEdit1(*t.janela)));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 2);

    // Esc abandona as alterações; aí a saída passa e nada é mostrado.
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Escape);
    EXPECT_EQ(ui::MaskEdit1(*t.janela)->textoMes(), QStringLiteral("  /    "));
    sairComTab();
    EXPECT_NE(QApplication::focusWidget(), ui::MaskEdit1(*t.janela));
    EXPECT_EQ(t.dialogos.mostradas.size(), 2u);
}

TEST_F(SaidaMes, CliqueQueTiraOFocoComAnoIncompletoNaoExecutaNemBusca) {
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("0320"));
    // Aperto e soltura chegam juntos, antes de a recusa correr.
    QTest::mouseClick(ui::btnExecutar(*t.janela), Qt::LeftButton);
    QTest::mouseClick(ui::btnAbrirArquivo(*t.janela), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::MaskEdit1(*t.janela)));
    EXPECT_EQ(t.dialogos.quantas(Tipo::Arquivo), 0);
    ASSERT_EQ(t.dialogos.mostradas.size(), 1u);
    EXPECT_EQ(t.dialogos.mostradas[0].texto, EdicaoMes::mensagemEntradaInvalida());
}

TEST_F(SaidaMes, SemMudarOuComOAnoCompletoSaiSemMensagem) {
    sairComTab();  // intocada
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnAbrirArquivo(*t.janela)));

    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("032020"));
    sairComTab();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnAbrirArquivo(*t.janela)));
    EXPECT_TRUE(t.dialogos.mostradas.empty());
}

TEST_F(SaidaMes, MesDeUmDigitoComBarraSaiSemMensagem) {
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("3/2020"));
    EXPECT_EQ(ui::MaskEdit1(*t.janela)->textoMes(), QStringLiteral(" 3/2020"));
    sairComTab();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnAbrirArquivo(*t.janela)));
    EXPECT_TRUE(t.dialogos.mostradas.empty());
    // Esc depois da saída aceita não desfaz nada.
    ui::MaskEdit1(*t.janela)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(ui::MaskEdit1(*t.janela), Qt::Key_Escape);
    EXPECT_EQ(ui::MaskEdit1(*t.janela)->textoMes(), QStringLiteral(" 3/2020"));
}

TEST_F(SaidaMes, MesQueNaoEMesVaiParaACaixaDeErroNaSaida) {
    QTest::keyClicks(ui::MaskEdit1(*t.janela), QStringLiteral("132020"));
    sairComTab();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui::btnAbrirArquivo(*t.janela)));
    ASSERT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    EXPECT_NE(t.dialogos.textos(Tipo::Erro)[0], EdicaoMes::mensagemEntradaInvalida());
}

}  // namespace
