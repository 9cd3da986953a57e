#include "xlsx/xlsx_texto.h"

#include "xml/xml_tokenizador.h"

#include "base/codigo_pagina.h"

namespace orbe::planilha {

namespace {

int valorHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// _xHHHH_ em s[i..]: devolve o código ou -1.
int escapeEm(std::string_view s, std::size_t i) {
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    int v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        int h = valorHexa(s[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

}  // namespace

namespace {

// Só ASCII e sem "_x": o texto já é o resultado, em qualquer modo.
bool textoSimples(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80 || (c == '_' && i + 1 < utf8.size() && utf8[i + 1] == 'x')) return false;
    }
    return true;
}

std::string semEscapes(std::string_view utf8) {
    std::string decodificado;
    decodificado.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        int cp = utf8[i] == '_' ? escapeEm(utf8, i) : -1;
        if (cp < 0) {
            decodificado += utf8[i++];
            continue;
        }
        i += 7;
        unsigned u = static_cast<unsigned>(cp);
        if (u >= 0xD800 && u <= 0xDBFF) {
            int baixo = escapeEm(utf8, i);
            if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
                i += 7;
                acrescentarUtf8(decodificado, 0x10000 + ((u - 0xD800) << 10) + (static_cast<unsigned>(baixo) - 0xDC00));
            } else {
                decodificado += '?';
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            decodificado += '?';
        } else {
            acrescentarUtf8(decodificado, u);
        }
    }
    return decodificado;
}

}  // namespace

void textoXlsxParaWin1252(std::string_view utf8, std::string& destino) {
    if (textoSimples(utf8)) destino.assign(utf8);
    else destino = textoXlsxParaWin1252(utf8);
}

std::string textoXlsxParaWin1252(std::string_view utf8) {
    if (utf8.find("_x") == std::string_view::npos) return win1252DeUtf8(utf8);
    return win1252DeUtf8(semEscapes(utf8));
}

std::string textoXlsxParaUtf8(std::string_view utf8) {
    return utf8Valido(utf8.find("_x") == std::string_view::npos ? std::string(utf8) : semEscapes(utf8));
}

void textoXlsxNoModo(std::string_view utf8, ModoTexto modo, std::string& destino) {
    if (textoSimples(utf8)) destino.assign(utf8);
    else if (modo == ModoTexto::Utf8) destino = textoXlsxParaUtf8(utf8);
    else destino = textoXlsxParaWin1252(utf8);
}

bool lerReferenciaCelula(std::string_view ref, int& linha, int& coluna) {
    std::size_t i = 0;
    long c = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        char l = ref[i] >= 'a' ? static_cast<char>(ref[i] - 'a' + 'A') : ref[i];
        c = c * 26 + (l - 'A' + 1);
        if (c > kMaximoColunas || ++i > 3) return false;
    }
    if (i == 0 || i == ref.size()) return false;
    long l = 0;
    std::size_t inicioDigitos = i;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        l = l * 10 + (ref[i] - '0');
        if (l > kMaximoLinhas) return false;
    }
    if (i - inicioDigitos == 0 || l < 1) return false;
    linha = static_cast<int>(l);
    coluna = static_cast<int>(c);
    return true;
}

void lerTextoDoItem(TokenizadorXml& xml, std::string& utf8) {
    using Evento = TokenizadorXml::Evento;
    // O caso comum, <t>texto</t> e o fim do item, de uma vez.
    std::string_view simples, sobra;
    if (xml.filhoComTextoSimples("t", simples)) {
        utf8 += simples;
        if (xml.textoAteOFim(sobra)) return;
    }
    int nivel = 1, dentroT = 0, dentroFonetica = 0;
    while (nivel > 0) {
        const Evento e = xml.proximo();
        if (e == Evento::Inicio) {
            ++nivel;
            if (xml.nome() == "t") ++dentroT;
            else if (xml.nome() == "rPh") ++dentroFonetica;
        } else if (e == Evento::Fim) {
            --nivel;
            if (xml.nome() == "t") --dentroT;
            else if (xml.nome() == "rPh") --dentroFonetica;
        } else if (e == Evento::Texto && dentroT > 0 && dentroFonetica == 0) {
            utf8 += xml.texto();
        }
    }
}

}  // namespace orbe::planilha
