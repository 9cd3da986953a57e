#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/short_string.h"
#include "base/texto_util.h"

namespace {

using orbe::ShortString;

TEST(ShortString, GuardaNoMaximo255Bytes) {
    const std::string longo = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }();
    const ShortString curto(longo);
    EXPECT_EQ(curto.size(), 255u);
    EXPECT_EQ(curto.view(), std::string_view(longo).substr(0, 255));

    ShortString s(std::string(250, 'x'));
    s += "123456789";
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.view().substr(245), "xxxxx12345");
    s += 'z';
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s[254], '5');

    const ShortString soma = ShortString(std::string(200, 'a')) + std::string(100, 'b');
    EXPECT_EQ(soma.size(), 255u);
    EXPECT_EQ(soma.view().substr(199, 2), "ab");
}

TEST(ShortString, VazioBytesNulosEAutoAtribuicao) {
    ShortString s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.view(), "");
    EXPECT_TRUE(s == "");
    EXPECT_FALSE(s != "");
    s = std::string_view("a\0b", 3);
    EXPECT_EQ(s.size(), 3u);
    // Atribuir uma parte de si mesmo não corrompe (memmove).
    s = s.view().substr(1);
    EXPECT_EQ(s.view(), std::string_view("\0b", 2));
}

TEST(ShortString, CopiaLevaSoOTextoEFicaIndependente) {
    ShortString longo(std::string(255, 'z'));
    ShortString curto("ab");
    ShortString copia(longo);
    EXPECT_EQ(copia, longo);
    copia = curto;  // encolhe: nada do texto anterior aparece
    EXPECT_EQ(copia.view(), "ab");
    copia += 'c';
    EXPECT_EQ(curto.view(), "ab");
    EXPECT_EQ(copia.view(), "abc");
    const ShortString& mesma = copia;
    copia = mesma;
    EXPECT_EQ(copia.view(), "abc");
    ShortString vazio;
    copia = vazio;
    EXPECT_TRUE(copia.empty());
    copia = longo;
    EXPECT_EQ(copia.size(), 255u);
    EXPECT_EQ(copia.view(), std::string(255, 'z'));
}

TEST(ShortString, VisaoVaziaSemPonteiro) {
    // string_view{} tem data() nulo: copiar zero bytes dele não pode tocar no ponteiro.
    ShortString s{std::string_view{}};
    EXPECT_TRUE(s.empty());
    s += std::string_view{};
    s = std::string_view{};
    EXPECT_TRUE(s.empty());
    s = "ab";
    s += std::string_view{};
    EXPECT_EQ(s.view(), "ab");
    s = std::string(300, 'c');
    EXPECT_EQ(s.size(), 255u);
}

TEST(ShortString, ComparaComLiteralTextoEVisao) {
    const ShortString ok("OK");
    EXPECT_TRUE(ok == "OK");
    EXPECT_FALSE(ok != "OK");
    EXPECT_TRUE(ok != "OK ");
    EXPECT_TRUE("OK" == ok);
    EXPECT_TRUE(ok == std::string("OK"));
    EXPECT_TRUE(ok != std::string("ok"));
    EXPECT_TRUE(ok == std::string_view("OK"));
    EXPECT_TRUE(ok == ShortString("OK"));
    EXPECT_TRUE(ok != ShortString("NO"));
    // Um literal com mais de 255 bytes nunca é igual ao texto cortado.
    const std::string longo(300, 'a');
    EXPECT_TRUE(ShortString(longo) != longo.c_str());
}

TEST(Aparar, RemoveBytesAteEspacoNasDuasPontas) {
    const struct {
        std::string_view texto;
        std::string_view esperado;
    } casos[] = {
        {"", ""},
        {"   ", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\t\r\nx\x01\x1F", "x"},
        {std::string_view("\0x\0", 3), "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // espaço rígido (A0) não é controle
        {"\x7Fx", "\x7Fx"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "]");
        EXPECT_EQ(orbe::aparar(c.texto), c.esperado);
    }
}

TEST(MaiusculasMinusculas, SoAsLetrasAaZ) {
    EXPECT_EQ(orbe::maiusculasAZ("sbxx m\xE9" "dio z{"), "SBXX M\xE9" "DIO Z{");
    EXPECT_EQ(orbe::minusculasAZ("ND \xC9 AZ@["), "nd \xC9 az@[");
    EXPECT_EQ(orbe::maiusculasAZ("`az{"), "`AZ{");
    EXPECT_EQ(orbe::minusculasAZ("@AZ["), "@az[");
    EXPECT_EQ(orbe::maiusculasAZ(""), "");
}

}  // namespace
