// FormShow: o código do aeroporto lido de vrt.dll ou perguntado uma vez e gravado.
#include <QLabel>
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
        // Cancelar grava uma linha vazia, e a pergunta não volta.
        CasoPrimeiraVez{"cancelada", std::nullopt, "\r\n", QString()},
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
        // Sem linha nenhuma: sem código, como depois de Cancelar.
        CasoArquivoExistente{"vazio", "", QString()}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(InicioJanela, PastaQueNaoAceitaVrtDllMostraErroEFicaComOCodigoNaSessao) {
    JanelaDeTeste t;
    DialogosRoteiro dialogos;
    dialogos.respostasPergunta.push_back(QStringLiteral("sbxx"));
    RelogioFixo relogio;
    const auto inexistente = t.pastaPrograma() / "nao-existe";
    TfrmValidacao janela(AmbienteJanela{inexistente, dialogos, relogio});
    janela.show();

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
    EXPECT_EQ(ui::lblAeroporto(*t.janela)->text(), QString());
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
