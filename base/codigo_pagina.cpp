#include "base/codigo_pagina.h"

#include <array>
#include <cstdint>
#include <string>

namespace orbe {

namespace {

// Bloco 0x80-0x9F de windows-1252; 0 marca os cinco bytes sem caractere.
constexpr std::array<char16_t, 32> kBloco80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

constexpr char kInterrogacao = '?';

// Código Unicode do byte; 0xFFFD para os bytes sem caractere.
char32_t caractereDoByte(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    char16_t c = kBloco80[b - 0x80];
    return c == 0 ? char32_t{0xFFFD} : char32_t{c};
}

// Byte windows-1252 do caractere, ou '?' quando a página não o tem.
char byteDoCaractere(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kBloco80.size(); ++i) {
        if (kBloco80[i] != 0 && kBloco80[i] == c) return static_cast<char>(0x80 + i);
    }
    return kInterrogacao;
}


bool continuacao(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

void acrescentarUtf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        saida += static_cast<char>(0xE0 | (c >> 12));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (c >> 18));
        saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8DeWin1252(std::string_view win1252) {
    std::string saida;
    saida.reserve(win1252.size() + win1252.size() / 4);
    for (char b : win1252) acrescentarUtf8(saida, caractereDoByte(static_cast<unsigned char>(b)));
    return saida;
}

namespace {

// UTF-8 para windows-1252; foraDaPagina(c, saida) escreve o caractere que a página não tem.
template <typename ForaDaPagina>
std::string converterParaWin1252(std::string_view utf8, ForaDaPagina foraDaPagina) {
    std::string saida;
    saida.reserve(utf8.size());
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            saida += static_cast<char>(b0);
            ++i;
            continue;
        }
        // Comprimento e menor valor aceitável (rejeita formas longas demais).
        std::size_t comprimento = 0;
        char32_t minimo = 0;
        char32_t c = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            comprimento = 2; minimo = 0x80; c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            comprimento = 3; minimo = 0x800; c = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            comprimento = 4; minimo = 0x10000; c = b0 & 0x07;
        }
        if (comprimento == 0) {
            saida += kInterrogacao;
            ++i;
            continue;
        }
        std::size_t lidos = 1;
        bool valido = true;
        while (lidos < comprimento) {
            if (i + lidos >= n || !continuacao(static_cast<unsigned char>(utf8[i + lidos]))) {
                valido = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + lidos]) & 0x3F);
            ++lidos;
        }
        // Sequência cortada: um "?" pelo que foi lido, o byte seguinte recomeça.
        if (!valido || c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            saida += kInterrogacao;
            i += lidos;
            continue;
        }
        const char byte = byteDoCaractere(c);
        if (byte == kInterrogacao) {
            foraDaPagina(c, saida);
        } else {
            saida += byte;
        }
        i += comprimento;
    }
    return saida;
}

}  // namespace

namespace {

// Comprimento da sequência UTF-8 válida em utf8[i..]; 0 se inválida.
std::size_t sequenciaValida(std::string_view utf8, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) return 1;
    std::size_t comprimento = 0;
    char32_t minimo = 0;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        comprimento = 2; minimo = 0x80; c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        comprimento = 3; minimo = 0x800; c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        comprimento = 4; minimo = 0x10000; c = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + comprimento > utf8.size()) return 0;
    for (std::size_t k = 1; k < comprimento; ++k) {
        const auto b = static_cast<unsigned char>(utf8[i + k]);
        if (!continuacao(b)) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return comprimento;
}

}  // namespace

std::string utf8Valido(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t n = sequenciaValida(utf8, i);
        if (n == 0) break;
        i += n;
    }
    if (i == utf8.size()) return std::string(utf8);
    std::string saida(utf8.substr(0, i));
    while (i < utf8.size()) {
        const std::size_t n = sequenciaValida(utf8, i);
        if (n == 0) {
            acrescentarUtf8(saida, 0xFFFD);
            ++i;
        } else {
            saida.append(utf8.data() + i, n);
            i += n;
        }
    }
    return saida;
}

std::string win1252DeUtf8(std::string_view utf8) {
    return converterParaWin1252(utf8, [](char32_t, std::string& saida) { saida += kInterrogacao; });
}

std::string win1252DeUtf8ComReferencias(std::string_view utf8) {
    return converterParaWin1252(utf8, [](char32_t c, std::string& saida) {
        saida += "&#";
        saida += std::to_string(static_cast<std::uint32_t>(c));
        saida += ';';
    });
}

std::string win1252DeUtf16(std::u16string_view utf16) {
    std::string saida;
    saida.reserve(utf16.size());
    std::size_t i = 0;
    while (i < utf16.size()) {
        char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // Par substituto completo: um caractere fora da página, um "?".
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                i += 2;
            } else {
                ++i;
            }
            saida += kInterrogacao;
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            saida += kInterrogacao;
            ++i;
            continue;
        }
        saida += byteDoCaractere(u);
        ++i;
    }
    return saida;
}

}  // namespace orbe

namespace orbe {

std::string utf8DeUtf16(std::u16string_view utf16) {
    std::string saida;
    saida.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        acrescentarUtf8(saida, c);
    }
    return saida;
}

}  // namespace orbe
