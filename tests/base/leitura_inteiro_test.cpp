#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/regional.h"

namespace {

using orbe::regional::lerInteiro;
using orbe::regional::lerInteiroComMilhar;

struct CasoInteiro {
    std::string_view texto;
    std::optional<std::int32_t> esperado;
};

void conferir(const CasoInteiro& caso) {
    SCOPED_TRACE(testing::Message() << "texto [" << caso.texto << "]");
    EXPECT_EQ(lerInteiro(caso.texto), caso.esperado);
}

TEST(LerInteiro, DecimaisComSinalEBrancosAEsquerda) {
    const CasoInteiro casos[] = {
        {"0", 0},          {"7", 7},          {"+3", 3},          {"-1", -1},
        {"   42", 42},     {"  -42", -42},    {"0007", 7},        {"-0", 0},
        {"2147483647", 2147483647},           {"-2147483648", INT32_MIN},
        {"000000000000002147483647", 2147483647},
        {"999999999", 999999999},             {"1234567890", 1234567890},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, RecusaOQueNaoEInteiro) {
    const CasoInteiro casos[] = {
        {"", std::nullopt},           {" ", std::nullopt},         {"-", std::nullopt},
        {"+", std::nullopt},          {"+-3", std::nullopt},       {"-+3", std::nullopt},
        {"--3", std::nullopt},        {"3 ", std::nullopt},        {"3\t", std::nullopt},
        {"- 3", std::nullopt},        {"3,5", std::nullopt},       {"3.0", std::nullopt},
        {"x", std::nullopt},          {"1e3", std::nullopt},       {"\t3", std::nullopt},
        {"12a", std::nullopt},        {"٣", std::nullopt},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, EstouroDe32Bits) {
    const CasoInteiro casos[] = {
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"4294967296", std::nullopt},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, HexadecimalComOsCincoPrefixos) {
    const CasoInteiro casos[] = {
        {"$1F", 31},   {"x1f", 31},   {"X1F", 31},  {"0x1F", 31}, {"0XaB", 171},
        {"-$1", -1},   {"+$10", 16},  {"  $FF", 255}, {"-0x10", -16},
        {"$0", 0},     {"$7FFFFFFF", 2147483647},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, HexadecimalEmComplementoDeDois) {
    const CasoInteiro casos[] = {
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"-$FFFFFFFF", 1},
        // Zeros à esquerda não são significativos.
        {"$000000001F", 31},
        {"$00000000FFFFFFFF", -1},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, HexadecimalInvalido) {
    const CasoInteiro casos[] = {
        {"$", std::nullopt},          {"0x", std::nullopt},      {"0X", std::nullopt},
        {"-$", std::nullopt},         {"$100000000", std::nullopt},  // nove dígitos significativos
        {"$1G", std::nullopt},        {"$1F ", std::nullopt},    {"$ 1F", std::nullopt},
        {"0x0x1", std::nullopt},      {"$-1", std::nullopt},     {"00x1", std::nullopt},
        {"$$1", std::nullopt},
    };
    for (const auto& c : casos) conferir(c);
}

TEST(LerInteiro, SoOsBytesDaVisaoContam) {
    // A visão termina antes do "9": o resto da memória não entra na leitura.
    constexpr std::string_view texto = "129";
    EXPECT_EQ(lerInteiro(texto.substr(0, 2)), 12);
    EXPECT_EQ(lerInteiro(std::string_view("$F\0", 3)), std::nullopt);
}

TEST(LerInteiroComMilhar, PontosEntreGruposDeDigitos) {
    const struct {
        std::string_view texto;
        std::optional<std::int64_t> esperado;
    } casos[] = {
        {"1.234", 1234},
        {"251", 251},
        {"0", 0},
        {"1.234.567", 1234567},
        {"-1.234", -1234},
        {" 1.234 ", 1234},
        {"9.223.372.036.854.775.807", INT64_MAX},
        {"-9.223.372.036.854.775.808", INT64_MIN},
        {"9.223.372.036.854.775.808", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {".123", std::nullopt},
        {"1.", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2x", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "]");
        EXPECT_EQ(lerInteiroComMilhar(c.texto), c.esperado);
    }
}

}  // namespace
