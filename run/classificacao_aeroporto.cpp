#include "run/classificacao_aeroporto.h"

#include "base/codigo_pagina.h"
#include "base/erro.h"

namespace orbe {

int classeDoAeroporto(const std::vector<std::string>& linhasClassificacao,
                      std::string_view codigoAeroporto) {
    constexpr std::size_t kTamanhoCodigo = 4;
    constexpr std::size_t kPosicaoClasse = 5;  // sexto caractere
    if (codigoAeroporto.size() != kTamanhoCodigo) return 0;
    for (const std::string& linha : linhasClassificacao) {
        if (linha.size() < kTamanhoCodigo || linha.compare(0, kTamanhoCodigo, codigoAeroporto) != 0)
            continue;
        if (linha.size() <= kPosicaoClasse || linha[kPosicaoClasse] < '0' || linha[kPosicaoClasse] > '9')
            throw Erro("A linha \"" + utf8DeWin1252(linha) +
                       "\" da biblioteca de classificação [vrt4.dll] não traz a classe do "
                       "aeroporto: o sexto caractere deve ser um algarismo de 1 a 7.");
        return linha[kPosicaoClasse] - '0';
    }
    return 0;
}

}  // namespace orbe
