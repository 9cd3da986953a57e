#pragma once
// Nome de um caso de tabela para o ctest a partir do texto esperado, igual em todo build.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/texto_util.h"

namespace orbe::teste {

// A posição na tabela e o texto esperado, só com letras, algarismos e '_' (vírgula vira
// 'v', sinal de menos vira 'm').
inline std::string nomeDoCaso(std::size_t posicao, std::string_view texto) {
    std::string nome = concatenar({"c", std::to_string(posicao), "_"});
    for (char ch : texto) {
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) nome += ch;
        else if (ch == ',') nome += 'v';
        else if (ch == '-') nome += 'm';
        else nome += '_';
    }
    return nome;
}

// Para INSTANTIATE_TEST_SUITE_P de casos com o campo `texto`.
template <typename Caso>
std::string nomePeloTexto(const ::testing::TestParamInfo<Caso>& info) {
    return nomeDoCaso(info.index, info.param.texto);
}

}  // namespace orbe::teste
