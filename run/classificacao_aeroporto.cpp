#include "run/classificacao_aeroporto.h"

#include <optional>

#include "base/codigo_pagina.h"
#include "base/erro.h"

namespace orbe {

namespace {

// A classe de uma linha do aeroporto; vazio quando a linha é de outro.
std::optional<int> classeDaLinha(std::string_view linha, std::string_view codigoAeroporto) {
    constexpr std::size_t kTamanhoCodigo = 4;
    constexpr std::size_t kPosicaoClasse = 5;  // sexto caractere
    if (codigoAeroporto.size() != kTamanhoCodigo) return std::nullopt;
    if (linha.size() < kTamanhoCodigo || linha.substr(0, kTamanhoCodigo) != codigoAeroporto) return std::nullopt;
    if (linha.size() <= kPosicaoClasse || linha[kPosicaoClasse] < '0' || linha[kPosicaoClasse] > '9')
        throw Erro("A linha \"" + utf8DeWin1252(linha) +
                   "\" da biblioteca de classificação [vrt4.dll] não traz a classe do "
                   "aeroporto: o sexto caractere deve ser um algarismo de 1 a 7.");
    return linha[kPosicaoClasse] - '0';
}

}  // namespace

int classeDoAeroporto(const std::vector<std::string>& linhasClassificacao,
                      std::string_view codigoAeroporto) {
    for (const std::string& linha : linhasClassificacao)
        if (std::optional<int> classe = classeDaLinha(linha, codigoAeroporto)) return *classe;
    return 0;
}

ClassificacaoLida lerClassificacao(const std::filesystem::path& arquivo, std::string_view codigoAeroporto) {
    ClassificacaoLida lida;
    bool achou = false;
    lida.codificacao = paraCadaLinha(
        arquivo,
        [&](std::string_view linha) {
            if (achou) return;  // a primeira linha do aeroporto decide; as seguintes nem são examinadas
            if (std::optional<int> classe = classeDaLinha(linha, codigoAeroporto)) {
                lida.classe = *classe;
                achou = true;
            }
        },
        kLimiteLista);
    return lida;
}

}  // namespace orbe
