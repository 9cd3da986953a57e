#pragma once
// Apoio dos testes das regras: textos do sistema em windows-1252, a data fixa de hoje e a
// conferência de cada registro de uma regra (a pasta temporária vem de tests/apoio/).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/sistema.h"
#include "rules/boHVL_C.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"

#include <gtest/gtest.h>

namespace orbe::teste {

// As expectativas são escritas em UTF-8 e comparadas em windows-1252.
inline std::string w(std::string_view utf8) { return win1252DeUtf8(utf8); }

inline constexpr Data kHoje{2020, 3, 20};

// O registro esperado de uma regra, com os textos em UTF-8.
struct Esperado {
    bool sucesso;
    std::string mensagem;
    std::string valor;
    std::string dado;
};

inline void conferir(const TSubVoHVL& r, const Esperado& e) {
    EXPECT_EQ(r.getSucesso(), e.sucesso);
    EXPECT_EQ(utf8DeWin1252(r.getMensagem()), e.mensagem);
    EXPECT_EQ(utf8DeWin1252(r.getValor()), e.valor);
    EXPECT_EQ(utf8DeWin1252(r.getDado()), e.dado);
}

// Pares (texto da célula em UTF-8, registro esperado) de uma regra de um só argumento.
using Casos = std::vector<std::pair<std::string, Esperado>>;

template <typename Regra>
void conferirCasos(const Casos& casos, Regra regra) {
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE("texto [" + texto + "]");
        conferir(regra(ShortString(w(texto))), esperado);
    }
}

}  // namespace orbe::teste
