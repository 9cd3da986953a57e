// A pasta da exportação, gravada e lida de volta pelo próprio leitor de .xlsx.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/exportacao.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/zip/zip_leitor.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

using ::testing::HasSubstr;


namespace fs = std::filesystem;

TEST(PastaExportacao, TextosVoltamComoTextoNaPlanilhaRelatorioENumerosComoNumeros) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    const char* titulos[] = {"Ordem", "Data", "Hora", "Pesquisador", "Linha", "Campo", "Análise"};
    for (int c = 0; c < 7; ++c) exportacao.escrever(1, c + 1, win1252DeUtf8(titulos[c]));
    const char* critica[] = {"1.234", "05/03/2020", "10:30", "João D'Ávila", "12", "ITEM_8",
                             "Valor [x] inválido, \"nota\" <b>&amp;</b>"};
    for (int c = 0; c < 7; ++c) exportacao.escrever(2, c + 1, win1252DeUtf8(critica[c]));
    exportacao.escrever(3, 1, "");
    exportacao.escreverNumero(4, 1, 1234);
    exportacao.escreverNumero(4, 5, 10);
    fs::path destino = tmp / "exportacao.xlsx";
    exportacao.salvar(destino);

    auto pasta = abrirPastaTrabalho(destino);
    ASSERT_EQ(pasta->quantidadePlanilhas(), 1);
    EXPECT_EQ(utf8DeWin1252(pasta->nomePlanilha(1)), "Relatório");
    EXPECT_EQ(pasta->valor(4, 1).tipo, ValorCelula::Tipo::Numero);
    EXPECT_EQ(pasta->valor(4, 1).numero, 1234);
    EXPECT_EQ(pasta->texto(4, 5), "10");
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(std::string(pasta->texto(1, c + 1)), win1252DeUtf8(titulos[c]));
        EXPECT_EQ(std::string(pasta->texto(2, c + 1)), win1252DeUtf8(critica[c]));
        EXPECT_EQ(pasta->valor(2, c + 1).tipo, ValorCelula::Tipo::Texto) << c;
    }
    EXPECT_EQ(pasta->texto(1, 8), "");
    EXPECT_EQ(pasta->texto(3, 1), "");
}

TEST(PastaExportacao, UltimaEscritaValeEForaDaPlanilhaERecusado) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    exportacao.escrever(2, 2, "primeiro");
    exportacao.escrever(1, 1, "a");
    exportacao.escrever(2, 2, "segundo");
    exportacao.escrever(1, 3, "some");
    exportacao.escrever(1, 3, "");
    EXPECT_THROW_MSG(exportacao.escrever(0, 1, "x"), "A célula (0, 1) está fora da planilha Relatório.");
    EXPECT_THROW_MSG(exportacao.escrever(1, kMaiorColuna + 1, "x"), "A célula (1, 16385) está fora da planilha Relatório.");
    EXPECT_THROW_MSG(exportacao.escrever(kMaiorLinha + 1, 1, "x"), "A célula (1048577, 1) está fora da planilha Relatório.");
    exportacao.salvar(tmp / "e.xlsx");
    auto pasta = abrirPastaTrabalho(tmp / "e.xlsx");
    EXPECT_EQ(pasta->texto(1, 1), "a");
    EXPECT_EQ(pasta->texto(2, 2), "segundo");
    EXPECT_EQ(pasta->texto(1, 3), "");
}

TEST(PastaExportacao, SalvarEAbrirEntregaOArquivoGravado) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    exportacao.escrever(1, 1, "Ordem");
    fs::path destino = tmp / "relatorio.xlsx";
    teste::escreverBytes(destino, "um arquivo anterior");
    std::vector<fs::path> abertos;
    salvarEAbrir(exportacao, destino, [&](const fs::path& p) {
        EXPECT_TRUE(fs::exists(p));
        abertos.push_back(p);
    });
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0], destino);
    EXPECT_EQ(abrirPastaTrabalho(destino)->texto(1, 1), "Ordem");
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);
}

TEST(PastaExportacao, GravacaoImpossivelNaoAbreNada) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    exportacao.escrever(1, 1, "Ordem");
    fs::path emUso = tmp / "aberta.xlsx";
    teste::escreverBytes(emUso, "de outro programa");
    teste::escreverBytes(tmp / "~$aberta.xlsx", "trava");
    for (const auto& destino : {tmp / "nao_existe" / "r.xlsx", emUso}) {
        bool abriu = false;
        EXPECT_THROW_MSG(salvarEAbrir(exportacao, destino, [&](const fs::path&) { abriu = true; }),
                         HasSubstr(destino.string()));
        EXPECT_FALSE(abriu);
    }
    EXPECT_EQ(teste::lerBytes(emUso), "de outro programa");
}

// Como a planilha marcada: título em negrito, congelado, com filtro e repetido na impressão;
// cada coluna na largura do que tem.
TEST(PastaExportacao, TituloCongeladoEmNegritoComFiltroEColunasNaLargura) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    exportacao.escrever(1, 1, "Ordem");
    exportacao.escrever(1, 2, win1252DeUtf8("Análise"));
    exportacao.escreverNumero(2, 1, 1);
    exportacao.escrever(2, 2, std::string(40, 'x'));
    exportacao.escreverNumero(3, 1, 2);
    exportacao.escrever(3, 2, std::string(200, 'y'));
    const fs::path destino = tmp / "e.xlsx";
    exportacao.salvar(destino);

    ArquivoZip zip(destino);
    const std::string folha = zip.lerParte("xl/worksheets/sheet1.xml");
    const std::string pasta = zip.lerParte("xl/workbook.xml");
    const std::string estilos = zip.lerParte("xl/styles.xml");
    EXPECT_THAT(folha, HasSubstr("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    EXPECT_THAT(folha, HasSubstr("<autoFilter ref=\"A1:B3\"/>"));
    EXPECT_THAT(folha, HasSubstr("<col min=\"1\" max=\"1\" width=\"7\" customWidth=\"1\"/>"));
    EXPECT_THAT(folha, HasSubstr("<col min=\"2\" max=\"2\" width=\"80\" customWidth=\"1\"/>"));
    // O título usa o estilo 8 (fonte 1, negrito).
    EXPECT_THAT(folha, HasSubstr("<c r=\"A1\" s=\"8\" t=\"inlineStr\">"));
    EXPECT_THAT(estilos, HasSubstr("<font><b/>"));
    EXPECT_THAT(pasta, HasSubstr("<sheet name=\"Relatório\""));
    EXPECT_THAT(pasta, HasSubstr("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Relatório'!$1:$1</definedName>"));
}

}  // namespace
}  // namespace orbe::planilha
