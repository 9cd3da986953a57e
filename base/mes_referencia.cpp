#include "base/mes_referencia.h"

#include <algorithm>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"

namespace orbe {

namespace {

bool soDigitos(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Como Copy: fora do texto dá vazio.
std::string trecho(std::string_view texto, std::size_t inicio, std::size_t tamanho) {
    if (inicio >= texto.size()) return {};
    return std::string(texto.substr(inicio, tamanho));
}

// Mês de um ou dois algarismos, com brancos à esquerda (a máscara deixa a posição em branco).
std::optional<int> lerMes(std::string_view parte) {
    while (!parte.empty() && parte.front() == ' ') parte.remove_prefix(1);
    if (!soDigitos(parte)) return std::nullopt;
    int mes = 0;
    for (char c : parte) mes = mes * 10 + (c - '0');
    return mes;
}

// mm/aaaa: a barra na terceira posição e os quatro algarismos do ano, como a máscara exige.
std::optional<Data> lerPrimeiroDia(std::string_view texto) {
    if (texto.size() != 7 || texto[2] != '/') return std::nullopt;
    const std::string_view ano = texto.substr(3);
    if (!soDigitos(ano)) return std::nullopt;
    const std::optional<int> mes = lerMes(texto.substr(0, 2));
    Data d;
    d.ano = (ano[0] - '0') * 1000 + (ano[1] - '0') * 100 + (ano[2] - '0') * 10 + (ano[3] - '0');
    if (!mes || *mes < 1 || *mes > 12 || d.ano < 1) return std::nullopt;
    d.mes = *mes;
    d.dia = 1;
    return d;
}

}  // namespace

MesReferencia::MesReferencia() : MesReferencia(kNaoDigitado) {}

MesReferencia::MesReferencia(std::string_view textoEdicao)
    : texto_(textoEdicao),
      parteMes_(trecho(textoEdicao, 0, 2)),
      parteAno_(trecho(textoEdicao, 3, 4)),
      primeiroDia_(lerPrimeiroDia(textoEdicao)) {}

std::string MesReferencia::semBarras() const {
    std::string s;
    for (char c : texto_)
        if (c != '/') s += c;
    return s;
}

Data MesReferencia::primeiroDia() const {
    if (!primeiroDia_)
        throw Erro("\"01/" + utf8DeWin1252(texto_) +
                   "\" não é uma data válida: o mês de referência deve ser mm/aaaa, como 03/2020.");
    return *primeiroDia_;
}

std::string MesReferencia::anoMes() const { return regional::formatarAnoMes(primeiroDia()); }

}  // namespace orbe
