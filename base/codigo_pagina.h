#pragma once
// windows-1252 <-> UTF-8, pela tabela exata da página de código.
// Convenção do núcleo: todo std::string é windows-1252, salvo quando o nome diz Utf8.
// Mensagens de exceção (orbe::Erro) são UTF-8.

#include <string>
#include <string_view>

namespace orbe {

// Cada byte vira o seu caractere; os cinco bytes sem caractere (81 8D 8F 90 9D) viram U+FFFD.
std::string utf8DeWin1252(std::string_view win1252);

// Caractere que windows-1252 não tem, ou sequência UTF-8 inválida: "?".
std::string win1252DeUtf8(std::string_view utf8);

// Para HTML em windows-1252: o caractere que a página não tem vira a referência numérica
// "&#321;" (o navegador mostra o caractere); sequência UTF-8 inválida, "?".
std::string win1252DeUtf8ComReferencias(std::string_view utf8);

// Acrescenta o caractere c, em UTF-8, ao fim de saida.
void acrescentarUtf8(std::string& saida, char32_t c);

// Texto UTF-16 (sem marca) para windows-1252; unidades sem par ou fora da página: "?".
std::string win1252DeUtf16(std::u16string_view utf16);

// O texto como está, com U+FFFD no lugar de cada sequência UTF-8 inválida (bytes soltos,
// sequências cortadas, formas longas, substitutos): a saída é sempre UTF-8 válido.
std::string utf8Valido(std::string_view utf8);

// Texto UTF-16 (sem marca) para UTF-8; unidades sem par viram U+FFFD.
std::string utf8DeUtf16(std::u16string_view utf16);

}  // namespace orbe
