/*
 * Appends XML text, numbers and cell references to a string that the caller is building. Both text
 * functions share acrescentarEscapado(), which copies runs of ordinary bytes whole and stops only
 * at those marked in a table built at compile time. They differ in the table and in what is done
 * with bytes from 0x80 up: windows-1252 is converted, UTF-8 passes through.
 */
#include "escrita/xml_escrita.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/codigo_pagina.h"

namespace orbe::planilha {

namespace {

constexpr char kHexa[] = "0123456789ABCDEF";

bool ehHexa(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_xHHHH_" a partir de t[i]?
bool escapeEm(std::string_view t, std::size_t i) {
    // The length is tested first, so the seven positions are read only when they exist.
    return i + 7 <= t.size() && t[i] == '_' && t[i + 1] == 'x' && ehHexa(t[i + 2]) && ehHexa(t[i + 3]) &&
           ehHexa(t[i + 4]) && ehHexa(t[i + 5]) && t[i + 6] == '_';
}

// Two hex digits are enough because only controls below 0x20 and 0x7F get here: CR becomes
// _x000D_.
void escapeControle(std::string& s, unsigned c) {
    s += "_x00";
    s += kHexa[(c >> 4) & 0xF];
    s += kHexa[c & 0xF];
    s += '_';
}

// Um byte ASCII; falso se não é ASCII (quem chama converte).
inline bool acrescentarAscii(std::string& s, std::string_view t, std::size_t i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) return false;
    switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\t':
        case '\n': s += static_cast<char>(c); break;
        // A literal "_x0041_" in the text would be read back as "A". Escaping its first underscore
        // gives "_x005F_x0041_", which is read as the original seven characters; other underscores
        // stay as they are.
        case '_':
            if (escapeEm(t, i)) s += "_x005F_";
            else s += '_';
            break;
        default:
            if (c < 0x20 || c == 0x7F) escapeControle(s, c);
            else s += static_cast<char>(c);
    }
    return true;
}

// Os bytes 0x80 a 0x9F do windows-1252 (0: sem caractere).
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Os bytes que não passam como estão (escapes, controles, '_' e, no windows-1252, os altos).
struct BytesEspeciais {
    // Must mark each byte that acrescentarAscii() changes: an unmarked one is copied raw with its
    // run. Marking too many only costs speed.
    std::array<bool, 256> especial{};
    constexpr explicit BytesEspeciais(bool altos) {
        for (int c = 0; c < 0x20; ++c) especial[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
        for (unsigned char c : {'&', '<', '>', '"', '_', '\x7F'}) especial[c] = true;
        if (altos)
            for (int c = 0x80; c < 0x100; ++c) especial[static_cast<std::size_t>(c)] = true;
    }
};
constexpr BytesEspeciais kEspeciaisWin1252(true);
constexpr BytesEspeciais kEspeciaisUtf8(false);

// O texto passa aos trechos: os bytes comuns de uma vez, os especiais um a um.
template <class Especial>
void acrescentarEscapado(std::string& s, std::string_view t, const BytesEspeciais& tabela, Especial especial) {
    // inicio is the first byte not yet copied. For "a&b" the run "a" is copied, then "&amp;", and
    // the final append brings "b".
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!tabela.especial[static_cast<unsigned char>(t[i])]) continue;
        s.append(t.data() + inicio, i - inicio);
        if (!acrescentarAscii(s, t, i)) especial(s, static_cast<unsigned char>(t[i]));
        inicio = i + 1;
    }
    s.append(t.data() + inicio, t.size() - inicio);
}

}  // namespace

void acrescentarTextoXml(std::string& s, std::string_view t) {
    acrescentarEscapado(s, t, kEspeciaisWin1252, [](std::string& saida, unsigned char c) {
        char32_t u = c;
        // From 0xA0 up, windows-1252 and Unicode have the same numbers; below that the table
        // decides. 0x80 becomes U+20AC, while 0x81, which has no character, becomes the
        // replacement U+FFFD.
        if (c < 0xA0) u = kAltos[c - 0x80] ? kAltos[c - 0x80] : 0xFFFD;
        acrescentarUtf8(saida, u);
    });
}

// Bytes from 0x80 up aren't marked in this table, so multibyte sequences are copied intact within
// the runs. Their validity isn't checked.
void acrescentarTextoXmlUtf8(std::string& s, std::string_view t) {
    acrescentarEscapado(s, t, kEspeciaisUtf8, [](std::string& saida, unsigned char c) { saida += static_cast<char>(c); });
}

bool temBrancoNaPonta(std::string_view t) {
    auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !t.empty() && (branco(t.front()) || branco(t.back()));
}

void acrescentarNumero(std::string& s, double valor) {
    char buffer[32];
    if (!std::isfinite(valor)) valor = 0;  // o leitor nunca dá um valor assim; o XML não o aceitaria
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // such as 0.1, and it fits in the 32 bytes.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor);
    s.append(buffer, r.ptr);
}

void acrescentarInteiro(std::string& s, long long valor) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor);
    s.append(buffer, r.ptr);
}

std::string letrasDaColuna(int coluna) {
    std::string letras;
    // There is no zero digit in column letters, hence the c - 1 at each step. For 34: 33 % 26 = 7
    // gives H, 33 / 26 = 1 gives A, so "AH". Zero or a negative number gives an empty string.
    for (int c = coluna; c > 0; c = (c - 1) / 26) letras.insert(letras.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letras;
}

LetrasColunas::LetrasColunas(int colunas) {
    // A negative count would turn into a huge size_t; it is treated as zero and the table stays
    // empty.
    letras_.reserve(static_cast<std::size_t>(colunas > 0 ? colunas : 0));
    for (int c = 1; c <= colunas; ++c) letras_.push_back(letrasDaColuna(c));
}

// Doubles the quotes as formulas require: Jan's becomes 'Jan''s'. The XML escape is a separate
// step, left to whoever writes the reference.
std::string nomeEmReferencia(std::string_view nome) {
    std::string r = "'";
    for (char c : nome) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

}  // namespace orbe::planilha
