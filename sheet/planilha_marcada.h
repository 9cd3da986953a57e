#pragma once
// A cópia marcada da pasta validada, gravada em .xlsx pela libxlsxwriter em memória
// constante (linha a linha, nada da planilha inteira na memória):
//   "Pesquisa": as células da primeira planilha como lidas (números, datas e horas com os
//     formatos dd/mm/yyyy e hh:mm:ss, textos), cabeçalho congelado e com filtro; cada célula
//     criticada pintada de vermelho claro, com uma nota que traz a(s) crítica(s);
//   "Críticas": uma linha por crítica (linha, célula com ligação para ela na "Pesquisa",
//     campo, valor, crítica), na ordem dada;
//   "Resumo": as contagens por campo e por tipo de mensagem, na ordem dada.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

// Uma crítica (textos em windows-1252); as vistas valem até o próximo pedido.
struct MarcaCritica {
    int linha = 0;
    int coluna = 0;
    std::string_view campo, valor, critica;
};

struct ContagemResumo {
    std::string nome;  // windows-1252
    std::int64_t quantidade = 0;
};

struct ConteudoPlanilhaMarcada {
    PastaTrabalho* origem = nullptr;  // a primeira planilha, lida de novo em ordem
    int linhas = 0;                   // linhas 1 a linhas
    int colunas = 0;                  // colunas 1 a colunas
    // As críticas em ordem de linha; falso no fim.
    std::function<bool(MarcaCritica&)> proximaCritica;
    std::vector<ContagemResumo> porCampo;
    std::vector<ContagemResumo> porTipoMensagem;
    // A célula da "Pesquisa" que a pasta abre selecionada, à vista, com a sua nota aberta
    // (0: a primeira, sem nota aberta).
    int linhaEmFoco = 0;
    int colunaEmFoco = 0;
};

// Só as primeiras críticas levam uma ligação de verdade (o limite do Excel por planilha);
// as seguintes levam a fórmula HYPERLINK, que leva ao mesmo lugar.
inline constexpr int kLigacoesPorPlanilha = 65530;

// Grava num temporário da pasta do destino e o renomeia sobre ele. Lança orbe::Erro nomeando
// o destino e o motivo (pasta inexistente, arquivo em uso, gravação impossível) ou a célula
// que não pôde ser lida, deixando intacto um destino anterior.
void gravarPlanilhaMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& destino);

}  // namespace orbe::planilha
