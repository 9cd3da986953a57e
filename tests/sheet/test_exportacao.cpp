// A pasta da exportação, gravada e lida de volta pelo próprio leitor de .xlsx.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/exportacao.h"
#include "sheet/pasta_trabalho.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

using ::testing::HasSubstr;


namespace fs = std::filesystem;

TEST(PastaExportacao, TextosVoltamComoTextoNaPlanilhaRelatorio) {
    teste::PastaTemporaria tmp;
    PastaExportacao exportacao;
    const char* titulos[] = {"Ordem", "Data", "Hora", "Pesquisador", "Linha", "Campo", "Análise"};
    for (int c = 0; c < 7; ++c) exportacao.escrever(1, c + 1, win1252DeUtf8(titulos[c]));
    const char* critica[] = {"1.234", "05/03/2020", "10:30", "João D'Ávila", "12", "ITEM_8",
                             "Valor [x] inválido, \"nota\" <b>&amp;</b>"};
    for (int c = 0; c < 7; ++c) exportacao.escrever(2, c + 1, win1252DeUtf8(critica[c]));
    exportacao.escrever(3, 1, "");
    fs::path destino = tmp / "exportacao.xlsx";
    exportacao.salvar(destino);

    auto pasta = abrirPastaTrabalho(destino);
    ASSERT_EQ(pasta->quantidadePlanilhas(), 1);
    EXPECT_EQ(pasta->nomePlanilha(1), "Relatorio");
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
    EXPECT_THROW_MSG(exportacao.escrever(0, 1, "x"), "A célula (0, 1) está fora da planilha Relatorio.");
    EXPECT_THROW_MSG(exportacao.escrever(1, kMaiorColuna + 1, "x"), "A célula (1, 16385) está fora da planilha Relatorio.");
    EXPECT_THROW_MSG(exportacao.escrever(kMaiorLinha + 1, 1, "x"), "A célula (1048577, 1) está fora da planilha Relatorio.");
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

}  // namespace
}  // namespace orbe::planilha
