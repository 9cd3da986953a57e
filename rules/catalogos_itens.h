#pragma once
// Catálogos de itens do questionário: o nome de cada coluna da planilha pela posição,
// para cada classe de aeroporto (anexo 1 a 7 = classes I a VII), e as propriedades
// das colunas de nota que a regra de nota precisa.

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace orbe {

// Nome da coluna na posição i (1 = primeira) do leiaute da classe anexo.
// Depois da última coluna, as classes IV a VII respondem "ERRO" na posição seguinte.
// Posição 0, posições além disso e classe fora de 1 a 7: texto vazio, que nunca
// coincide com um cabeçalho preenchido.
std::string_view nomeColuna(std::uint8_t anexo, std::uint8_t i);

// O mesmo, como texto curto; é o despacho que a regra de nota e a execução usam.
ShortString itensNota(std::uint8_t anexo, std::uint8_t i);

// Itens que devem ficar vazios para passageiro em conexão (só classes IV a VII).
bool itemDeConexao(std::uint8_t anexo, std::uint8_t i);

// Itens com nota de 0 a 10 (classes V e VII, posições 29 a 31); os demais vão de 1 a 5.
bool itemDeZeroADez(std::uint8_t anexo, std::uint8_t i);

}  // namespace orbe
