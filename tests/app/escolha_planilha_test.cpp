// Escolher a planilha todo mês: o diálogo com as planilhas primeiro e começando na pasta da
// última, o que a janela lembra de uma vez para a outra, a planilha solta na janela e a dada na
// linha de comando.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/dialogos.h"
#include "app/opcoes_janela.h"
#include "apoio_janela.h"
#include "tests/app/controles.h"

namespace {

namespace fs = std::filesystem;

QString textoDe(const fs::path& caminho) { return QString::fromStdString(orbe::sistema::utf8DoCaminho(caminho)); }

TEST(EscolhaDaPlanilha, FiltrosComAsPlanilhasPrimeiro) {
    EXPECT_EQ(filtrosAbrir(), QStringLiteral("Planilhas (*.xlsx *.xlsm *.xls *.ods);;Todos os arquivos (*)"));
}

TEST(EscolhaDaPlanilha, ODialogoComecaNaPastaDaUltimaEAJanelaLembraPastaEMes) {
    PastaTemporaria dados;
    const fs::path planilha = dados.caminho() / "março" / "pesquisa.xlsx";
    fs::create_directories(planilha.parent_path());
    JanelaDeTeste t;
    t.dialogos.arquivosEscolhidos = {textoDe(planilha), std::nullopt};
    t.criar();
    t.mostrar();
    ui::btnAbrirArquivo(*t.janela)->click();
    EXPECT_EQ(ui::edArquivo(*t.janela)->text(), QDir::toNativeSeparators(textoDe(planilha)));
    // De novo: começa na pasta da planilha escolhida.
    ui::btnAbrirArquivo(*t.janela)->click();
    ASSERT_EQ(t.dialogos.pastasIniciais.size(), 2u);
    EXPECT_EQ(t.dialogos.pastasIniciais[1], textoDe(planilha.parent_path()));
    t.janela->definirMes(QStringLiteral("04/2020"));
    t.janela->close();

    // Outra vez o programa: o mês já digitado e o diálogo na mesma pasta.
    DialogosRoteiro outros;
    RelogioFixo relogio;
    TfrmValidacao segunda(AmbienteJanela{t.pastaPrograma(), outros, relogio, [](const fs::path&) {}});
    segunda.show();
    EXPECT_EQ(ui::MaskEdit1(segunda)->textoMes(), QStringLiteral("04/2020"));
    EXPECT_TRUE(ui::edArquivo(segunda)->text().isEmpty());
    ui::btnAbrirArquivo(segunda)->click();
    ASSERT_EQ(outros.pastasIniciais.size(), 1u);
    EXPECT_EQ(outros.pastasIniciais[0], textoDe(planilha.parent_path()));
}

TEST(EscolhaDaPlanilha, PlanilhaSoltaNaJanelaEEscolhida) {
    PastaTemporaria dados;
    const fs::path planilha = dados.caminho() / "solta.xlsx";
    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    QMimeData dados1;
    dados1.setUrls({QUrl::fromLocalFile(textoDe(planilha))});
    QDragEnterEvent entrada(QPoint(10, 10), Qt::CopyAction, &dados1, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.janela.get(), &entrada);
    EXPECT_TRUE(entrada.isAccepted());
    QDropEvent soltura(QPointF(10, 10), Qt::CopyAction, &dados1, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.janela.get(), &soltura);
    EXPECT_EQ(t.janela->entradas().planilha, planilha);

    // Dois arquivos de uma vez: não é uma planilha escolhida.
    QMimeData dois;
    dois.setUrls({QUrl::fromLocalFile(QStringLiteral("/a.xlsx")), QUrl::fromLocalFile(QStringLiteral("/b.xlsx"))});
    QDragEnterEvent recusada(QPoint(10, 10), Qt::CopyAction, &dois, Qt::LeftButton, Qt::NoModifier);
    recusada.ignore();
    QApplication::sendEvent(t.janela.get(), &recusada);
    EXPECT_FALSE(recusada.isAccepted());
}

struct CasoLinhaDeComando {
    const char* nome;
    QStringList argumentos;
    QString planilha;
    bool comPasta;
};

TEST(EscolhaDaPlanilha, PlanilhaDaLinhaDeComando) {
    const std::vector<CasoLinhaDeComando> casos = {
        {"só a planilha", {QStringLiteral("/dados/pesquisa março.xlsx")}, QStringLiteral("/dados/pesquisa março.xlsx"), false},
        {"pasta e planilha", {QStringLiteral("--pasta"), QStringLiteral("/programa"), QStringLiteral("/d/p.xls")},
         QStringLiteral("/d/p.xls"), true},
        {"sem planilha", {QStringLiteral("--pasta"), QStringLiteral("/programa")}, QString(), true},
    };
    for (const CasoLinhaDeComando& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QCommandLineParser leitor;
        prepararLeitor(leitor);
        ASSERT_TRUE(leitor.parse(QStringList{QStringLiteral("orbe-validacao")} + caso.argumentos)) << leitor.errorText().toStdString();
        const OpcoesJanela opcoes = opcoesLidas(leitor);
        EXPECT_EQ(opcoes.planilha, caso.planilha);
        EXPECT_EQ(opcoes.pasta.has_value(), caso.comPasta);
    }
    // A janela mostra a planilha dada, completa, com os separadores do sistema.
    JanelaDeTeste t;
    t.criar();
    t.janela->escolherPlanilha(QStringLiteral("relativa.xlsx"));
    t.mostrar();
    EXPECT_EQ(ui::edArquivo(*t.janela)->text(), QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("relativa.xlsx"))));
}

}  // namespace
