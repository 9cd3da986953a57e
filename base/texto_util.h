#pragma once
// Pequenas operações de texto (windows-1252) que várias partes usam.

#include <initializer_list>
#include <string>
#include <string_view>

namespace orbe {

// Remove brancos e caracteres de controle (bytes <= 0x20) das duas pontas.
std::string_view aparar(std::string_view texto);

// Só as letras a-z viram A-Z; acentuadas ficam como estão.
std::string maiusculasAZ(std::string_view texto);
// Só as letras A-Z viram a-z.
std::string minusculasAZ(std::string_view texto);

// As partes emendadas numa só alocação. No lugar de "literal" + std::string temporária, que o
// GCC 12 com -O3 acusa (falsamente) de cópia sobreposta (-Wrestrict).
std::string concatenar(std::initializer_list<std::string_view> partes);

// Algum caractere de controle (0x00 a 0x1F, 0x7F)? Não servem em nomes de arquivo.
bool temCaractereDeControle(std::string_view texto);
// O texto com os caracteres de controle à mostra numa mensagem: CR e LF como \r e \n, os
// outros como "?".
std::string controlesVisiveis(std::string_view texto);

// Minúsculas de windows-1252 (A-Z e as acentuadas): o mesmo nome de arquivo num sistema que
// não distingue maiúsculas.
std::string minusculasWin1252(std::string_view texto);

}  // namespace orbe
