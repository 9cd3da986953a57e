#pragma once
// Textos das partes SpreadsheetML: escapes _xHHHH_ e conversão para windows-1252 (ou UTF-8 válido).

#include <string>
#include <string_view>

#include "sheet/pasta_trabalho.h"  // referenciaCelula

namespace orbe::planilha {

// Decodifica _xHHHH_ (caractere U+HHHH; _x005F_ é o próprio "_") e converte de UTF-8
// para windows-1252 ("?" para o que não cabe).
std::string textoXlsxParaWin1252(std::string_view utf8);
// O mesmo em `destino`, aproveitando a sua capacidade (texto só ASCII não aloca).
void textoXlsxParaWin1252(std::string_view utf8, std::string& destino);

// Decodifica _xHHHH_ e deixa o texto em UTF-8, com U+FFFD no lugar do que não é UTF-8 válido.
std::string textoXlsxParaUtf8(std::string_view utf8);
// O texto no modo da pasta, em `destino` (o só ASCII sem "_x" não aloca).
void textoXlsxNoModo(std::string_view utf8, ModoTexto modo, std::string& destino);

class TokenizadorXml;

// Logo depois do início de um item de texto (<si> ou <is>): acrescenta a `utf8` os <t> fora
// das leituras fonéticas (<rPh>), juntos, e consome até o fim do item.
void lerTextoDoItem(TokenizadorXml& xml, std::string& utf8);

// Lê uma referência como "AH12"; false se
// malformada ou além de XFD1048576.
bool lerReferenciaCelula(std::string_view ref, int& linha, int& coluna);

constexpr int kMaximoLinhas = 1048576;
constexpr int kMaximoColunas = 16384;

}  // namespace orbe::planilha
