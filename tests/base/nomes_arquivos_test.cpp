// Os nomes dos arquivos da pasta do programa.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/codigo_pagina.h"
#include "base/nomes_arquivos.h"
#include "base/sistema.h"
#include "tests/apoio/erro_esperado.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

// Pins the file names built from a folder, an airport code and a month reference. Names that need
// a real date go through the year-month value and can throw, while the report and the CSV copy use
// the month's text as it stands. The name built from the code is then checked so that it stays a
// plain entry of the folder, and the error quotes both the code and the rejected name.
TEST(NomesArquivos, OsNomesDeCadaArquivo) {
    const fs::path p = "/p";
    const MesReferencia fevereiro("02/2020");
    EXPECT_EQ(nomes::arquivoAeroporto(p), p / "vrt.dll");
    EXPECT_EQ(nomes::lista(p, nomes::Lista::empresas), p / "vrt1.dll");
    EXPECT_EQ(nomes::lista(p, nomes::Lista::unidades), p / "vrt2.dll");
    EXPECT_EQ(nomes::lista(p, nomes::Lista::paises), p / "vrt3.dll");
    EXPECT_EQ(nomes::lista(p, nomes::Lista::classificacao), p / "vrt4.dll");
    EXPECT_EQ(nomes::arquivoCriticas(p, "SBXX", fevereiro), p / "SBXX202002.vrt");
    EXPECT_EQ(nomes::arquivoCriticas(p, "sbxx", MesReferencia("11/2021")), p / "sbxx202111.vrt");
    EXPECT_EQ(nomes::arquivoCriticas(p, "SBXX", MesReferencia(" 3/2020")), p / "SBXX202003.vrt");
    EXPECT_EQ(nomes::relatorio(p, "SBXX", fevereiro), p / "SBXXhvl022020.html");
    // O relatório leva o mês como digitado, branco incluído.
    EXPECT_EQ(nomes::relatorio(p, "SBXX", MesReferencia(" 3/2020")), p / "SBXXhvl 32020.html");
    EXPECT_EQ(nomes::logotipo(p), p / "orbe.jpg");
    EXPECT_EQ(nomes::copiaCsvPrimeiraPlanilha(p, "SBXX", fevereiro), p / "SBXX_2020_ 02_RESULTADOVRT.csv");
    // Two blanks in a row: one is fixed in the pattern, the other is the blank typed in the month.
    EXPECT_EQ(nomes::copiaCsvPrimeiraPlanilha(p, "SBXX", MesReferencia(" 3/2020")), p / "SBXX_2020_  3_RESULTADOVRT.csv");
    EXPECT_EQ(nomes::copiaCsv(p, "Plan2 (2)"), p / "Plan2 (2).csv");
    // The lock sits beside the file it guards and keeps its whole name, so different files in a
    // folder get different locks.
    EXPECT_EQ(nomes::travaExecucao(p / "SBXX202002.vrt"), p / ".SBXX202002.vrt.trava");
    // windows-1252 no núcleo, UTF-8 no disco.
    EXPECT_EQ(nomes::arquivoCriticas(p, win1252DeUtf8("SBÇÃ"), fevereiro), p / fs::path(u8"SBÇÃ202002.vrt"));
}

TEST(NomesArquivos, MesInvalidoNoNomeDoArquivoDeCriticas) {
    EXPECT_THROW_MSG(nomes::arquivoCriticas("/p", "SBXX", MesReferencia("13/2020")),
                     "\"01/13/2020\" não é uma data válida: o mês de referência deve ser mm/aaaa, como 03/2020.");
    // O relatório e a cópia não leem a data: o nome sai do texto.
    EXPECT_EQ(nomes::relatorio("/p", "SBXX", MesReferencia("13/2020")), fs::path("/p/SBXXhvl132020.html"));
}

TEST(NomesArquivos, CodigoQueSairiaDaPastaEhRecusado) {
    // Either slash is refused on every platform. A leading one matters too: joining a folder with
    // an absolute path in std::filesystem discards the folder.
    for (const char* codigo : {"../SB", "S/GR", "SB\\X", "/tmp/x"}) {
        SCOPED_TRACE(codigo);
        EXPECT_THROW_MSG(nomes::arquivoCriticas("/p", codigo, MesReferencia("02/2020")),
                         "O código do aeroporto \"" + std::string(codigo) +
                             "\" não serve para nome de arquivo na pasta do programa (" + codigo + "202002.vrt).");
    }
    EXPECT_THROW_MSG(nomes::relatorio("/p", "../x", MesReferencia("02/2020")),
                     "O código do aeroporto \"../x\" não serve para nome de arquivo na pasta do programa "
                     "(../xhvl022020.html).");
    EXPECT_THROW_MSG(nomes::copiaCsvPrimeiraPlanilha("/p", "a/b", MesReferencia("02/2020")),
                     "O código do aeroporto \"a/b\" não serve para nome de arquivo na pasta do programa "
                     "(a/b_2020_ 02_RESULTADOVRT.csv).");
    // These names hold no separator but still name the folder itself or its parent. The third
    // argument only feeds the message.
    for (const std::string nome : {"", ".", ".."})
        EXPECT_THROW_MSG(nomes::arquivoNaPasta("/p", nome, "X"),
                         "O código do aeroporto \"X\" não serve para nome de arquivo na pasta do programa (" + nome + ").");
    // Leading dots alone are no reason to refuse; only the whole names "." and ".." are special.
    EXPECT_EQ(nomes::arquivoNaPasta("/p", "..csv", "X"), fs::path("/p/..csv"));
}

TEST(NomesArquivos, TravaDeExecucaoReconhecida) {
    for (const char* nome : {".SBXX202002.vrt.trava", ".x.vrt.trava"}) EXPECT_TRUE(nomes::ehTravaExecucao(nome)) << nome;
    // Each name breaks the pattern once: no leading dot, text after the suffix, no lock suffix, or
    // just a dot.
    for (const char* nome : {"SBXX202002.vrt.trava", ".vrt.trava.x", ".SBXX202002.vrt", "."})
        EXPECT_FALSE(nomes::ehTravaExecucao(nome)) << nome;
    // Ties the recogniser to the builder, so changing the lock name in one without the other fails
    // here.
    EXPECT_TRUE(nomes::ehTravaExecucao(sistema::utf8DoCaminho(nomes::travaExecucao("/p/SBXX202002.vrt").filename())));
}

}  // namespace
}  // namespace orbe::teste
