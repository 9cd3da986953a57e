#include <gtest/gtest.h>

#include <string>

#include "base/codigo_pagina.h"

namespace {

using namespace orbe;

bool byteIndefinido(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(CodigoPagina, BlocoDe80a9FPelaTabela) {
    // Os zeros marcam os cinco bytes sem caractere.
    const std::u16string_view esperados(u"€\0‚ƒ„…†‡ˆ‰Š‹Œ\0Ž\0\0‘’“”•–—˜™š›œ\0žŸ", 32);
    ASSERT_EQ(esperados.size(), 32u);
    for (int b = 0x80; b <= 0x9F; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const char16_t c = esperados[static_cast<std::size_t>(b - 0x80)];
        if (byteIndefinido(b)) {
            EXPECT_EQ(c, u'\0');
            EXPECT_EQ(utf8DeWin1252(byte), "\xEF\xBF\xBD");
        } else {
            EXPECT_EQ(win1252DeUtf16(std::u16string(1, c)), byte);
        }
    }
}

TEST(CodigoPagina, OsDuzentosECinquentaEUmBytesDefinidosVaoEVoltam) {
    int definidos = 0;
    for (int b = 0; b <= 0xFF; ++b) {
        if (byteIndefinido(b)) continue;
        ++definidos;
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(win1252DeUtf8(utf8DeWin1252(byte)), byte);
    }
    EXPECT_EQ(definidos, 251);
}

TEST(CodigoPagina, LatinoUmEmUtf8) {
    EXPECT_EQ(utf8DeWin1252("a\xE7\xE3o \xC9"), "ação É");
    EXPECT_EQ(utf8DeWin1252("\xB4"), "´");
    EXPECT_EQ(utf8DeWin1252("\x80"), "€");
    EXPECT_EQ(utf8DeWin1252(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(win1252DeUtf8("Análise “x” — ok"), "An\xE1lise \x93x\x94 \x97 ok");
}

TEST(CodigoPagina, ForaDaPaginaEInvalidosViramUmaInterrogacaoCada) {
    const struct {
        const char* nome;
        std::string utf8;
        std::string esperado;
    } casos[] = {
        {"CJK", "日本", "??"},
        {"emoji de 4 bytes", "a😀b", "a?b"},
        {"grego", "αβ", "??"},
        {"continuação solta", "a\x80" "b", "a?b"},
        {"duas continuações soltas", "\x80\x80", "??"},
        {"sequência cortada no fim", "a\xE2\x82", "a?"},
        {"sequência cortada por ASCII", "\xE2\x82" "A", "?A"},
        {"forma longa de '/'", "\xC0\xAF", "??"},
        {"forma longa de 3 bytes", "\xE0\x80\xAF", "?"},
        {"substituto codificado", "\xED\xA0\x80", "?"},
        {"acima de U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"byte F5", "\xF5", "?"},
        {"byte FF", "x\xFF", "x?"},
        {"U+FFFD", "\xEF\xBF\xBD", "?"},
        {"C1 U+0081 não está na página", "\xC2\x81", "?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(win1252DeUtf8(c.utf8), c.esperado);
    }
}

TEST(CodigoPagina, ComReferenciasSoOForaDaPaginaViraReferenciaNumerica) {
    const struct {
        const char* nome;
        std::string utf8;
        std::string esperado;
    } casos[] = {
        {"latino da página fica byte", "Ação €", "A\xE7\xE3o \x80"},
        {"polonês fora da página", "Łódź", "&#321;\xF3" "d&#378;"},
        {"CJK", "東京", "&#26481;&#20140;"},
        {"emoji de 4 bytes: um só código", "a😀b", "a&#128512;b"},
        {"inválido continua \"?\"", "a\x80" "b\xE2\x82", "a?b?"},
        {"\"&\" e \"?\" do texto ficam", "a&b?", "a&b?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(win1252DeUtf8ComReferencias(c.utf8), c.esperado);
    }
}

TEST(CodigoPagina, Utf8ValidoTrocaSoAsSequenciasInvalidas) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        const char* nome;
        std::string utf8;
        std::string esperado;
    } casos[] = {
        {"válido fica como está", "Ação 東京 😀", "Ação 東京 😀"},
        {"byte solto", "a\x80" "b", "a" + r + "b"},
        {"sequência cortada no fim", "ab\xE6\x9D", "ab" + r + r},
        {"forma longa de '/'", "\xC0\xAF", r + r},
        {"substituto em UTF-8", "\xED\xA0\x80", r + r + r},
        {"acima de U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"vazio", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(utf8Valido(c.utf8), c.esperado);
    }
}

TEST(CodigoPagina, Utf16ComPares) {
    EXPECT_EQ(win1252DeUtf16(u"ação"), "a\xE7\xE3o");
    EXPECT_EQ(win1252DeUtf16(u"a😀b"), "a?b");       // par completo: um "?"
    EXPECT_EQ(win1252DeUtf16(u"\xD83D" u"b"), "?b");  // alto sem par
    EXPECT_EQ(win1252DeUtf16(u"a\xDE00"), "a?");      // baixo sem par
    EXPECT_EQ(win1252DeUtf16(u"\xDE00\xD83D"), "??"); // ordem invertida
    EXPECT_EQ(win1252DeUtf16(u"€Ÿ"), "\x80\x9F");
    EXPECT_EQ(win1252DeUtf16(u"\x0081"), "?");
}

}  // namespace
