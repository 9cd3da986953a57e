#pragma once
// Apoio dos testes de leitores: a tabela de textos esperados dos exemplos e a leitura
// de volta de uma cópia CSV.

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/codigo_pagina.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/xlsx/xlsx_texto.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha::teste {

struct TextoEsperado {
    std::string planilha;  // windows-1252
    int linha = 0, coluna = 0;
    ValorCelula::Tipo tipo = ValorCelula::Tipo::Vazio;
    std::string texto;  // windows-1252
};

inline ValorCelula::Tipo tipoDoNome(const std::string& nome) {
    if (nome == "kind=text") return ValorCelula::Tipo::Texto;
    if (nome == "kind=number") return ValorCelula::Tipo::Numero;
    if (nome == "kind=date") return ValorCelula::Tipo::Data;
    if (nome == "kind=logical") return ValorCelula::Tipo::Logico;
    if (nome == "kind=error") return ValorCelula::Tipo::Erro;
    return ValorCelula::Tipo::Vazio;
}

// planilha \t célula \t kind=... \t texto, em UTF-8.
inline std::vector<TextoEsperado> lerTextosEsperados(const std::filesystem::path& tsv) {
    std::vector<TextoEsperado> tabela;
    std::istringstream entrada(lerBytes(tsv));
    std::string linha;
    while (std::getline(entrada, linha)) {
        if (linha.empty()) continue;
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        for (int k = 0; k < 3; ++k) {
            auto tab = linha.find('\t', inicio);
            campos.push_back(linha.substr(inicio, tab - inicio));
            inicio = tab + 1;
        }
        campos.push_back(linha.substr(inicio));
        TextoEsperado e;
        e.planilha = win1252DeUtf8(campos[0]);
        if (!lerReferenciaCelula(campos[1], e.linha, e.coluna)) continue;
        e.tipo = tipoDoNome(campos[2]);
        e.texto = win1252DeUtf8(campos[3]);
        tabela.push_back(e);
    }
    return tabela;
}

// Células não vazias de um CSV como o sistema grava: (linha, coluna) -> texto.
inline std::map<std::pair<int, int>, std::string> celulasDoCsv(const std::string& csv) {
    std::map<std::pair<int, int>, std::string> celulas;
    int linha = 1, coluna = 1;
    std::string campo;
    bool aspas = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (aspas) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                campo += '"';
                ++i;
            } else if (c == '"') {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == '"') {
            aspas = true;
        } else if (c == ',' || (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n')) {
            if (!campo.empty()) celulas[{linha, coluna}] = campo;
            campo.clear();
            if (c == ',') {
                ++coluna;
            } else {
                ++i;
                ++linha;
                coluna = 1;
            }
        } else {
            campo += c;
        }
    }
    return celulas;
}

// Quantos arquivos há na pasta (para ver que nenhum temporário ficou para trás).
inline int quantidadeArquivos(const std::filesystem::path& pasta) {
    int quantidade = 0;
    for ([[maybe_unused]] const auto& entrada : std::filesystem::directory_iterator(pasta)) ++quantidade;
    return quantidade;
}

}  // namespace orbe::planilha::teste
