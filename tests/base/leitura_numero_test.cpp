#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/regional.h"

namespace {

using orbe::regional::lerNumero;

TEST(LerNumero, VirgulaDecimalSinalEExpoente) {
    const struct {
        std::string_view texto;
        double esperado;
    } casos[] = {
        {"0", 0.0},          {"12", 12.0},        {"0,5", 0.5},        {"-2,25", -2.25},
        {"+3", 3.0},         {",5", 0.5},         {"5,", 5.0},         {"1E3", 1000.0},
        {"1e-3", 0.001},     {"2,5E+2", 250.0},   {"-1,5e-7", -1.5e-7}, {"0,4166", 0.4166},
        {" 7", 7.0},         {"7 ", 7.0},         {"  -0,25  ", -0.25},
        {"1,7976931348623157E308", 1.7976931348623157e308},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "]");
        const auto lido = lerNumero(c.texto);
        ASSERT_TRUE(lido.has_value());
        EXPECT_DOUBLE_EQ(*lido, c.esperado);
    }
}

TEST(LerNumero, RecusaFormasQueNaoSaoDaRegiao) {
    const std::string_view casos[] = {
        "",      " ",      "-",     ",",      "+,",    "1.5",   "1.234,5", "1,2,3",
        "1E",    "1E+",    "E5",    "1 000",  "inf",   "nan",   "infinity", "0x10",
        "1,5x",  "--1",    "+-1",   "1e5e5",  "9:30",  "1d",    "\t1",
    };
    for (const auto& texto : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << texto << "]");
        EXPECT_EQ(lerNumero(texto), std::nullopt);
    }
}

TEST(LerNumero, EstouroParaInfinitoERecusadoSubfluxoViraZero) {
    EXPECT_EQ(lerNumero("1E309"), std::nullopt);
    EXPECT_EQ(lerNumero("-1E400"), std::nullopt);
    EXPECT_EQ(lerNumero("1" + std::string(400, '0')), std::nullopt);
    const auto pequeno = lerNumero("1E-400");
    ASSERT_TRUE(pequeno.has_value());
    EXPECT_EQ(*pequeno, 0.0);
    const auto pequenoNegativo = lerNumero("-0,0001E-400");
    ASSERT_TRUE(pequenoNegativo.has_value());
    EXPECT_EQ(*pequenoNegativo, 0.0);
    EXPECT_TRUE(std::signbit(*pequenoNegativo));
}

TEST(LerNumero, TextoLongoAlemDoBufferLocal) {
    // Mais de 128 caracteres: a leitura não corta nem lê além do texto.
    const std::string longo = "0," + std::string(300, '0') + "5E300";
    const auto lido = lerNumero(longo);
    ASSERT_TRUE(lido.has_value());
    EXPECT_DOUBLE_EQ(*lido, 5e-1);
    EXPECT_EQ(lerNumero(std::string(200, '1') + "x"), std::nullopt);
}

}  // namespace
