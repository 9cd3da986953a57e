// FormShow: o código do aeroporto lido de vrt.dll ou perguntado uma vez e gravado.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTableView>
#include <gtest/gtest.h>

#include "tests/app/controles.h"
#include "apoio_janela.h"
#include "base/codigo_pagina.h"

namespace {

using Tipo = CaixaMostrada::Tipo;

struct CasoPrimeiraVez {
    const char* nome;
    std::optional<QString> resposta;
    std::string gravado;   // bytes de vrt.dll
    QString rotulo;        // lblAeroporto
};

class PrimeiraVez : public ::testing::TestWithParam<CasoPrimeiraVez> {};

TEST_P(PrimeiraVez, PerguntaGravaEMostraENaoPerguntaDeNovo) {
    const CasoPrimeiraVez& caso = GetParam();
    JanelaDeTeste t;
    t.dialogos.respostasPergunta.push_back(caso.resposta);
    t.criar(/*semCodigo=*/true);
    t.mostrar();
    QApplication::processEvents();  // a pergunta vem depois de a janela aparecer

    ASSERT_EQ(t.dialogos.quantas(Tipo::Pergunta), 1);
    EXPECT_EQ(t.dialogos.mostradas[0].titulo, QStringLiteral("ORBE - Validação de Planilha de VRT"));
    EXPECT_EQ(t.dialogos.mostradas[0].texto, QStringLiteral("Código ICAO do Aeroporto"));
    EXPECT_EQ(t.dialogos.padroesPergunta[0], QString());
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "vrt.dll"), caso.gravado);
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), caso.rotulo);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 0);

    // O próximo início lê o arquivo e não pergunta nada.
    DialogosRoteiro outros;
    RelogioFixo relogio;
    TfrmValidacao segunda(AmbienteJanela{t.pastaPrograma(), outros, relogio});
    segunda.show();
    EXPECT_EQ(outros.quantas(Tipo::Pergunta), 0);
    EXPECT_EQ(ui::lblAeroporto(segunda)->text(), caso.rotulo);
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, PrimeiraVez,
    ::testing::Values(
        CasoPrimeiraVez{"minusculas", QStringLiteral("sbxx"), "SBXX\r\n", QStringLiteral("SBXX")},
        // Só a-z sobem; o acento fica e vai em windows-1252.
        CasoPrimeiraVez{"acentuada", QStringLiteral("sbçx"), "SB\xE7X\r\n", QStringLiteral("SBçX")},
        CasoPrimeiraVez{"longa", QString(300, u'a'), std::string(255, 'A') + "\r\n",
                        QString(255, u'A')}),
    [](const auto& p) { return std::string(p.param.nome); });

struct CasoArquivoExistente {
    const char* nome;
    std::string conteudo;
    QString rotulo;
};

class ArquivoExistente : public ::testing::TestWithParam<CasoArquivoExistente> {};

TEST_P(ArquivoExistente, PrimeiraLinhaSemMudarMaiusculas) {
    JanelaDeTeste t;
    escreverBytes(t.pastaPrograma() / "vrt.dll", GetParam().conteudo);
    t.criar(/*semCodigo=*/true);
    t.janela->definirIerros(7);
    t.janela->gradeVisivel(true);
    t.mostrar();

    EXPECT_EQ(t.dialogos.quantas(Tipo::Pergunta), 0);
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), GetParam().rotulo);
    EXPECT_EQ(t.janela->entradas().codigoAeroporto, orbe::win1252DeUtf8(GetParam().rotulo.toStdString()));
    EXPECT_FALSE(ui::grid(*t.janela)->isVisible());
    EXPECT_EQ(t.janela->ierros(), 0);
    // O arquivo não é regravado.
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "vrt.dll"), GetParam().conteudo);
}

INSTANTIATE_TEST_SUITE_P(
    Conteudos, ArquivoExistente,
    ::testing::Values(
        CasoArquivoExistente{"minusculas", "sbxx\r\nSBYY\r\n", QStringLiteral("sbxx")},
        CasoArquivoExistente{"fim_lf", "SBGR\nx", QStringLiteral("SBGR")},
        CasoArquivoExistente{"marca_utf8", "\xEF\xBB\xBFSB\xC3\x87X\r\n", QStringLiteral("SBÇX")},
        CasoArquivoExistente{"windows1252", "SB\xC7X", QStringLiteral("SBÇX")},
        CasoArquivoExistente{"duas_linhas", "SBGR\r\n\r\n", QStringLiteral("SBGR")}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(InicioJanela, CancelarAPerguntaNaoGravaNadaEElaVoltaNoProximoInicio) {
    JanelaDeTeste t;
    t.criar(/*semCodigo=*/true);
    t.mostrar();
    QApplication::processEvents();
    ASSERT_EQ(t.dialogos.quantas(Tipo::Pergunta), 1);
    EXPECT_FALSE(std::filesystem::exists(t.pastaPrograma() / "vrt.dll"));
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), QStringLiteral("(não informado)"));
    EXPECT_EQ(t.janela->entradas().codigoAeroporto, "");
    // Executar diz onde informar o código, em vez de procurar um aeroporto sem nome.
    t.janela->btnExecutarClick(nullptr);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Informacao), 1);
    EXPECT_TRUE(t.dialogos.textos(Tipo::Informacao)[0].contains(QStringLiteral("não foi informado")));

    // Um vrt.dll vazio (de uma versão antiga) também pergunta no próximo início.
    escreverBytes(t.pastaPrograma() / "vrt.dll", "");
    DialogosRoteiro outros;
    outros.respostasPergunta.push_back(QStringLiteral("sbkp"));
    RelogioFixo relogio;
    TfrmValidacao segunda(AmbienteJanela{t.pastaPrograma(), outros, relogio});
    segunda.show();
    QApplication::processEvents();
    EXPECT_EQ(outros.quantas(Tipo::Pergunta), 1);
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "vrt.dll"), "SBKP\r\n");
    EXPECT_EQ(ui::lblAeroporto(segunda)->text(), QStringLiteral("SBKP"));
}

TEST(InicioJanela, CliqueNoCodigoTrocaDepoisDeConfirmar) {
    JanelaDeTeste t;
    t.criar();  // SBXX
    t.mostrar();
    t.dialogos.respostasPergunta = {QStringLiteral("sbgr"), QStringLiteral("sbgr")};
    t.dialogos.respostasConfirmacao = {false, true};
    QTest::mouseClick(ui::lblAeroporto(*t.janela), Qt::LeftButton);
    ASSERT_EQ(t.dialogos.quantas(Tipo::Pergunta), 1);
    EXPECT_EQ(t.dialogos.padroesPergunta[0], QStringLiteral("SBXX"));
    ASSERT_EQ(t.dialogos.quantas(Tipo::Confirmacao), 1);
    EXPECT_TRUE(t.dialogos.textos(Tipo::Confirmacao)[0].contains(QStringLiteral("de SBXX para SBGR")));
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "vrt.dll"), "SBXX\r\n");  // cancelado: nada regravado
    QTest::mouseClick(ui::lblAeroporto(*t.janela), Qt::LeftButton);
    EXPECT_EQ(lerBytes(t.pastaPrograma() / "vrt.dll"), "SBGR\r\n");
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), QStringLiteral("SBGR"));
    EXPECT_EQ(t.janela->entradas().codigoAeroporto, "SBGR");
}

TEST(InicioJanela, PastaQueNaoAceitaVrtDllMostraErroEFicaComOCodigoNaSessao) {
    JanelaDeTeste t;
    DialogosRoteiro dialogos;
    dialogos.respostasPergunta.push_back(QStringLiteral("sbxx"));
    RelogioFixo relogio;
    const auto inexistente = t.pastaPrograma() / "nao-existe";
    TfrmValidacao janela(AmbienteJanela{inexistente, dialogos, relogio});
    janela.show();
    QApplication::processEvents();

    EXPECT_EQ(dialogos.quantas(Tipo::Erro), 1);
    EXPECT_FALSE(std::filesystem::exists(inexistente / "vrt.dll"));
    EXPECT_EQ(ui::lblAeroporto(janela)->text(), QStringLiteral("SBXX"));
    EXPECT_EQ(janela.entradas().codigoAeroporto, "SBXX");
}

TEST(InicioJanela, VrtDllIlegivelMostraErroSemPerguntar) {
    JanelaDeTeste t;
    std::filesystem::create_directory(t.pastaPrograma() / "vrt.dll");  // existe, não se lê
    t.criar(/*semCodigo=*/true);
    t.mostrar();
    EXPECT_EQ(t.dialogos.quantas(Tipo::Pergunta), 0);
    EXPECT_EQ(t.dialogos.quantas(Tipo::Erro), 1);
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), QStringLiteral("(não informado)"));
}

// Fora da pasta do próprio programa a janela diz qual está em uso; as listas trocadas ou
// mantidas por uma versão nova vão numa caixa, uma vez, depois do código.
TEST(InicioJanela, DizAPastaEmUsoEAsListasConferidas) {
    struct Caso {
        const char* nome;
        std::vector<std::string> avisos;
        bool rotulo;
        int caixas;
    };
    const Caso casos[] = {
        {"propria", {}, false, 0},
        {"doUsuario", {"Pasta do programa: /casa (a pasta de dados do usuário)."}, true, 0},
        {"listas", {"Pasta do programa: /casa (x).", "Listas de referência atualizadas com as da nova versão: vrt1.dll."}, true, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        JanelaDeTeste t;
        escreverBytes(t.pastaPrograma() / "vrt.dll", "SBXX\r\n");
        AmbienteJanela ambiente{t.pastaPrograma(), t.dialogos, t.relogio};
        ambiente.avisosPasta = c.avisos;
        TfrmValidacao janela(std::move(ambiente));
        janela.show();
        QLabel* rotulo = ui::lblPastaPrograma(janela);
        EXPECT_EQ(rotulo->isVisible(), c.rotulo);
        if (c.rotulo) {
            EXPECT_TRUE(rotulo->text().startsWith(QStringLiteral("Pasta do programa: "))) << rotulo->text().toStdString();
            EXPECT_TRUE(rotulo->text().contains(QString::fromStdString(t.pastaPrograma().string())));
            EXPECT_EQ(rotulo->toolTip(), QString::fromStdString(c.avisos.front()));
            EXPECT_FALSE(rotulo->geometry().intersects(ui::MaskEdit1(janela)->geometry()));
        }
        ASSERT_EQ(t.dialogos.quantas(Tipo::Informacao), c.caixas);
        if (c.caixas) {
            EXPECT_EQ(t.dialogos.textos(Tipo::Informacao).front(),
                      QString::fromStdString(c.avisos[0] + "\n\n" + c.avisos[1]));
        }
        EXPECT_EQ(ui::lblAeroporto(janela)->text(), QStringLiteral("SBXX"));
    }
}

}  // namespace
