// O modelo sobre a grade do núcleo: conversão na fronteira, títulos, coluna de ordem.
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/app/controles.h"
#include "app/modelo_grade.h"
#include "results/arquivo_criticas.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "apoio_janela.h"

namespace {

TEST(ModeloGrade, LeAGradeConvertendoDeWindows1252) {
    orbe::GradeResultados grade;
    grade.definirQuantidadeLinhas(3);
    grade.definirCelula(0, 0, "Ordem");
    grade.definirCelula(0, 6, "An\xE1lise");
    grade.definirCelula(1, 0, "1");
    grade.definirCelula(1, 3, "Jo\xE3o \x93" "aspas\x94");
    grade.definirCelula(2, 0, "1.234");
    grade.definirCelula(2, 7, "oculta");
    ModeloGrade modelo(grade, QStringLiteral("dica"));

    EXPECT_EQ(modelo.rowCount(), 2);  // a linha 0 é o cabeçalho
    EXPECT_EQ(modelo.columnCount(), 8);
    EXPECT_EQ(modelo.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Análise"));
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ordem"));
    EXPECT_EQ(modelo.headerData(1, Qt::Vertical).toString(), QStringLiteral("1.234"));
    EXPECT_EQ(modelo.index(0, 3).data().toString(), QStringLiteral("João “aspas”"));
    EXPECT_EQ(modelo.index(1, 7).data().toString(), QStringLiteral("oculta"));
    EXPECT_EQ(modelo.index(1, 3).data().toString(), QString());
    EXPECT_EQ(modelo.index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("dica"));
    EXPECT_FALSE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEnabled);
}

TEST(ModeloGrade, RecarregarMostraAsMudancasEConservaColunasDaJanela) {
    JanelaDeTeste t;
    t.criar();
    QTableView* grid = ui::grid(*t.janela);
    orbe::GradeResultados& grade = t.janela->grade();
    grade.definirQuantidadeLinhas(500'001);
    grade.definirCelula(500'000, 6, "fim");
    t.janela->gradeAlterada();

    EXPECT_EQ(grid->model()->rowCount(), 500'000);
    EXPECT_EQ(grid->model()->index(499'999, 6).data().toString(), QStringLiteral("fim"));
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(7));
    EXPECT_EQ(grid->columnWidth(6), 449);
    EXPECT_EQ(grid->rowHeight(499'999), 24);
    EXPECT_EQ(grid->verticalHeader()->width(), 64);
    // Rolar até o fim chega à última linha.
    t.mostrar();
    t.janela->gradeVisivel(true);
    grid->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(grid->indexAt(QPoint(5, grid->viewport()->height() - 2)).row(), 499'999);
}

// Um editor que salva o arquivo de críticas por cima enquanto a grade o mostra: a linha que
// ainda não foi lida não traz bytes do arquivo novo, e o modelo lê a grade de novo.
TEST(ModeloGrade, ArquivoRegravadoNoLugarRecarregaAGrade) {
    orbe::teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "SBXX202003.vrt";
    auto conteudo = [](int criticas, const std::string& marca) {
        std::string t = "C\r\n05/04/2020 10:20:30\r\n9\r\n03/2020\r\n" + std::to_string(criticas) + "\r\n";
        for (int i = 1; i <= criticas; ++i) t += "01/03/2020;10:00;Ana;" + std::to_string(i + 1) + ";" + marca + ";x\r\n";
        return t;
    };
    orbe::teste::escreverBytes(arquivo, conteudo(4000, "ANTIGO"));
    orbe::GradeResultados grade;
    ASSERT_TRUE(orbe::preencherGrid(grade, pasta.caminho(), "SBXX", orbe::MesReferencia("03/2020")));
    ModeloGrade modelo(grade, QStringLiteral("dica"));
    EXPECT_EQ(modelo.index(0, 5).data().toString(), QStringLiteral("ANTIGO"));

    const auto hora = std::filesystem::last_write_time(arquivo);
    std::ofstream(arquivo, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << conteudo(10, "NOVO01");
    std::filesystem::last_write_time(arquivo, hora + std::chrono::seconds(2));
    QSignalSpy recarga(&modelo, &ModeloGrade::arquivoCriticasMudou);
    QSignalSpy reinicio(&modelo, &QAbstractItemModel::modelReset);
    EXPECT_EQ(modelo.index(3000, 5).data().toString(), QString());
    EXPECT_EQ(modelo.index(3001, 5).data().toString(), QString());
    EXPECT_EQ(reinicio.count(), 0);  // não no meio da leitura
    QCoreApplication::processEvents();
    ASSERT_EQ(recarga.count(), 1);  // uma recarga só, para as duas leituras
    EXPECT_EQ(recarga.at(0).at(0).toString(), QString());
    EXPECT_EQ(reinicio.count(), 1);
    EXPECT_EQ(modelo.rowCount(), 10);
    EXPECT_EQ(modelo.index(9, 5).data().toString(), QStringLiteral("NOVO01"));
}

}  // namespace
