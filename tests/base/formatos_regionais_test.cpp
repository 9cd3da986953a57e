#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/codigo_pagina.h"
#include "base/regional.h"
#include "tests/apoio/nome_caso.h"

namespace {

using namespace orbe;
using namespace orbe::regional;

TEST(FormatosRegionais, DataEHoraComZerosAEsquerda) {
    const DataHora dh{{2020, 3, 5}, 9, 7, 3, 999};
    EXPECT_EQ(formatarDataHora(dh), "05/03/2020 09:07:03");
    EXPECT_EQ(formatarData(Data{2020, 12, 31}), "31/12/2020");
    EXPECT_EQ(formatarData(Data{7, 1, 2}), "02/01/0007");
    EXPECT_EQ(formatarMesAno(Data{2020, 3, 15}), "032020");
    EXPECT_EQ(formatarAnoMes(Data{2020, 3, 15}), "202003");
    EXPECT_EQ(formatarAnoMes(Data{999, 11, 1}), "099911");
    EXPECT_EQ(formatarHoraLonga(Hora{7, 5, 0}), "07:05:00");
}

TEST(FormatosRegionais, HoraLongaDeFracaoDoDia) {
    const struct {
        double fracao;
        const char* esperado;
    } casos[] = {
        {0.0, "00:00:00"},
        {0.5, "12:00:00"},
        {12.0, "00:00:00"},  // só a fração do dia conta
        {0.4166, "09:59:54"},
        {1.75, "18:00:00"},
        {10.0 / 24, "10:00:00"},
        // Milissegundos: arredondados ao mais próximo, depois cortados ao segundo.
        {(10 * 3600 + 0.9994) / 86400.0, "10:00:00"},
        {(10 * 3600 + 0.9996) / 86400.0, "10:00:01"},
        {(86400 - 0.0004) / 86400.0, "00:00:00"},  // arredonda para a meia-noite seguinte
        {(86400 - 0.6) / 86400.0, "23:59:59"},
        // Negativos: a fração do valor absoluto.
        {-0.25, "06:00:00"},
        {-1.75, "18:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "fração " << c.fracao);
        EXPECT_EQ(formatarHoraLonga(c.fracao), c.esperado);
    }
}

TEST(FormatosRegionais, MilharComPonto) {
    const struct {
        std::int64_t n;
        const char* esperado;
    } casos[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1.000"},
        {1234, "1.234"},
        {-1234, "-1.234"},
        {-999, "-999"},
        {1234567, "1.234.567"},
        {100000, "100.000"},
        {std::numeric_limits<std::int64_t>::max(), "9.223.372.036.854.775.807"},
        {std::numeric_limits<std::int64_t>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(formatarMilhar(c.n), c.esperado);
        EXPECT_EQ(lerInteiroComMilhar(formatarMilhar(c.n)), c.n);
    }
}

TEST(FormatosRegionais, DataPorExtensoEmWindows1252) {
    EXPECT_EQ(formatarDataExtenso(Data{2020, 3, 5}), "5 de mar\xE7o de 2020");
    EXPECT_EQ(formatarDataExtenso(Data{2021, 1, 31}), "31 de janeiro de 2021");
    EXPECT_EQ(formatarDataExtenso(Data{1999, 12, 1}), "1 de dezembro de 1999");
    const char* const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                 "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(formatarDataExtenso(Data{2020, m, 10}),
                  "10 de " + win1252DeUtf8(meses[m - 1]) + " de 2020");
    }
}

// O texto padrão de um número de célula.
struct CasoNumero {
    double valor;
    const char* texto;
};

class TextoDeNumero : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(TextoDeNumero, QuinzeAlgarismosVirgulaDecimalSemZerosADireita) {
    EXPECT_EQ(formatarNumero(GetParam().valor), GetParam().texto) << GetParam().valor;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TextoDeNumero,
    ::testing::Values(CasoNumero{3, "3"}, CasoNumero{0.5, "0,5"}, CasoNumero{-2.25, "-2,25"}, CasoNumero{0, "0"},
                      CasoNumero{-0.0, "0"}, CasoNumero{1e20, "1E20"}, CasoNumero{1.5e-7, "1,5E-7"},
                      CasoNumero{-1.5e-7, "-1,5E-7"}, CasoNumero{0.1 + 0.2, "0,3"},
                      CasoNumero{3.0000000000000004, "3"}, CasoNumero{123456789012345678.0, "1,23456789012346E17"},
                      CasoNumero{999999999999999.0, "999999999999999"}, CasoNumero{1e15, "1E15"},
                      CasoNumero{123456789012345.0, "123456789012345"}, CasoNumero{1e-5, "0,00001"},
                      CasoNumero{0.0000123, "0,0000123"}, CasoNumero{9.99e-6, "9,99E-6"},
                      CasoNumero{1234567.125, "1234567,125"}, CasoNumero{100, "100"}, CasoNumero{-1, "-1"},
                      CasoNumero{1.0 / 3, "0,333333333333333"}, CasoNumero{2.0 / 3, "0,666666666666667"},
                      CasoNumero{0.99999999999999999, "1"}, CasoNumero{9.9999999999999999e14, "1E15"},
                      CasoNumero{1.23e-10, "1,23E-10"}, CasoNumero{1e300, "1E300"}),
    teste::nomePeloTexto<CasoNumero>);

}  // namespace
