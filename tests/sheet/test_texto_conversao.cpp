// A conversão padrão de um valor de célula em texto.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/codigo_pagina.h"
#include "sheet/pasta_trabalho.h"
#include "tests/apoio/nome_caso.h"

namespace orbe::planilha {
namespace {

using teste::nomePeloTexto;

ValorCelula numero(double n) {
    ValorCelula v;
    v.tipo = ValorCelula::Tipo::Numero;
    v.numero = n;
    return v;
}

ValorCelula data(double serial) {
    ValorCelula v = numero(serial);
    v.tipo = ValorCelula::Tipo::Data;
    return v;
}

struct CasoData {
    double serial;
    const char* texto;
};

class TextoDeData : public ::testing::TestWithParam<CasoData> {};

TEST_P(TextoDeData, DataHoraOuSoHoraAoSegundo) {
    EXPECT_EQ(paraTexto(data(GetParam().serial)), GetParam().texto) << GetParam().serial;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TextoDeData,
    ::testing::Values(CasoData{43892, "02/03/2020"}, CasoData{43892.4375, "02/03/2020 10:30:00"},
                      CasoData{43921 + (23 * 60 + 59) / 1440.0, "31/03/2020 23:59:00"}, CasoData{0.4375, "10:30:00"},
                      CasoData{0, "00:00:00"},
                      // Ao milissegundo mais próximo: 10:29:59,9996 já é 10:30:00.
                      CasoData{0.4375 - 0.0004 / 86400, "10:30:00"},
                      // 10:30:00,7 mostra o segundo, sem arredondar para cima.
                      CasoData{0.4375 + 0.7 / 86400, "10:30:00"},
                      // 23:59:59,999136 fica 23:59:59,999; 23:59:59,99991 arredonda para a meia-noite.
                      CasoData{0.99999999, "23:59:59"}, CasoData{0.999999999, "00:00:00"},
                      CasoData{43892.999999999, "03/03/2020"},
                      CasoData{1, "31/12/1899"}, CasoData{2958465, "31/12/9999"}),
    nomePeloTexto<CasoData>);

TEST(TextoDeValor, LogicoTextoErroEVazio) {
    ValorCelula v;
    EXPECT_EQ(paraTexto(v), "");
    v.tipo = ValorCelula::Tipo::Logico;
    v.logico = true;
    EXPECT_EQ(paraTexto(v), "True");
    v.logico = false;
    EXPECT_EQ(paraTexto(v), "False");
    v.tipo = ValorCelula::Tipo::Erro;
    v.texto = "#N/A";
    EXPECT_EQ(paraTexto(v), "#N/A");
    v.tipo = ValorCelula::Tipo::Texto;
    v.texto = win1252DeUtf8("João \"Mara\", 3 ");
    EXPECT_EQ(paraTexto(v), win1252DeUtf8("João \"Mara\", 3 "));
}

// A janela ajusta o locale do processo ao do usuário; a conversão não pode mudar com ele.
TEST(TextoDeValor, NaoDependeDoLocaleDoProcesso) {
    std::string anterior = std::setlocale(LC_ALL, nullptr);
    // Nomes do Linux e do C runtime do Windows.
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8") &&
        !std::setlocale(LC_ALL, "Portuguese_Brazil.1252") && !std::setlocale(LC_ALL, "German_Germany.1252")) {
        // O make test instala o locale: lá a falta dele é erro, não motivo para pular.
        if (std::getenv("ORBE_EXIGIR_LOCALE")) FAIL() << "locale pt_BR.UTF-8 não instalado";
        GTEST_SKIP() << "sem locale de vírgula decimal instalado";
    }
    std::string cientifico = paraTexto(numero(123456789012345678.0));
    std::string fracao = paraTexto(numero(-2.25));
    std::setlocale(LC_ALL, anterior.c_str());
    EXPECT_EQ(cientifico, "1,23456789012346E17");
    EXPECT_EQ(fracao, "-2,25");
}

TEST(ReferenciaCelula, LetrasDaColunaENumeroDaLinha) {
    EXPECT_EQ(referenciaCelula(1, 1), "A1");
    EXPECT_EQ(referenciaCelula(12, 34), "AH12");
    EXPECT_EQ(referenciaCelula(1, 26), "Z1");
    EXPECT_EQ(referenciaCelula(1, 27), "AA1");
    EXPECT_EQ(referenciaCelula(1, 702), "ZZ1");
    EXPECT_EQ(referenciaCelula(1, 703), "AAA1");
    EXPECT_EQ(referenciaCelula(kMaiorLinha, kMaiorColuna), "XFD1048576");
}

}  // namespace
}  // namespace orbe::planilha
