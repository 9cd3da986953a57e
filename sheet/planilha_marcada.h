#pragma once
// A cópia marcada da pasta validada, gravada em .xlsx de uma só passada pela planilha e pelas
// críticas, em memória constante (nada da planilha nem das críticas fica inteiro na memória):
//   "Pesquisa": as células da primeira planilha como lidas (números, datas e horas com os
//     formatos dd/mm/yyyy e hh:mm:ss, textos), cabeçalho congelado e com filtro; cada célula
//     criticada pintada de vermelho claro, com uma nota que traz a(s) crítica(s);
//   "Críticas": uma linha por crítica (linha, célula com ligação para ela na "Pesquisa",
//     campo, valor, crítica), na ordem dada; passado o limite de linhas de uma planilha, a
//     lista segue em "Críticas 2", "Críticas 3", ...;
//   "Resumo": do que a cópia trata (pasta, aeroporto, mês, quando, linhas e críticas, e que as
//     correções vão na pasta original) e as contagens por campo e por tipo de mensagem.
// Todas deitadas para impressão, com a linha de título repetida em cada página; "Críticas" e
// "Resumo" numa página de largura; as notas impressas no fim da "Pesquisa".
//
// Gravada por nós, não pela libxlsxwriter: medida com 100 000 linhas e 10% de células com
// falha, a biblioteca passava de 13 vezes a validação (o XML por printf e o deflate no nível
// fixo da zlib) e guardava cada nota na memória até o fim. Aqui o XML vai direto aos blocos,
// o deflate é o do ISA-L no nível 1 e cada parte grande é comprimida por um trabalhador.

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

// O que o "Resumo" conta da validação.
struct ValidacaoResumida {
    std::string caminhoUtf8;  // da pasta validada
    std::string aeroporto;    // windows-1252
    std::string mes;          // "03/2020"
    std::string validadaEm;   // "dd/mm/yyyy hh:nn:ss"
    int linhas = 0;           // com a do cabeçalho
};

struct ConteudoPlanilhaMarcada {
    PastaTrabalho* origem = nullptr;  // a primeira planilha, lida de novo em ordem
    // Como a origem foi aberta: com ModoTexto::Utf8 a "Pesquisa" mostra os textos como o
    // arquivo os guarda ("東京"), e não como a validação os leu.
    ModoTexto textosOrigem = ModoTexto::Win1252;
    int linhas = 0;                   // linhas 1 a linhas
    int colunas = 0;                  // colunas 1 a colunas
    // As críticas em ordem de linha; falso no fim.
    std::function<bool(MarcaCritica&)> proximaCritica;
    std::int64_t quantidadeCriticas = 0;  // as que proximaCritica vai dar (o mapa das notas)
    std::vector<ContagemResumo> porCampo;
    std::vector<ContagemResumo> porTipoMensagem;
    ValidacaoResumida validacao;
    // A célula da "Pesquisa" que a pasta abre selecionada, à vista, com a sua nota aberta
    // (0: a primeira, sem nota aberta).
    int linhaEmFoco = 0;
    int colunaEmFoco = 0;
};

// Linhas de crítica por planilha (a última linha de uma planilha, menos a do título).
inline constexpr int kCriticasPorPlanilha = 1048575;

// Só as primeiras críticas levam uma ligação de verdade (o limite do Excel por planilha);
// as seguintes levam a fórmula HYPERLINK, que leva ao mesmo lugar.
inline constexpr int kLigacoesPorPlanilha = 65530;

// Grava pelo descritor de um temporário da pasta do destino, que só no fim toma o lugar dele;
// as partes que esperam a sua vez ficam em temporários sem nome da pasta temporária do
// usuário. Lança orbe::Erro nomeando o destino (ou a pasta temporária) e o motivo (pasta
// inexistente, arquivo em uso, disco cheio) ou a célula que não pôde ser lida, deixando
// intacto um destino anterior.
void gravarPlanilhaMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& destino);

}  // namespace orbe::planilha
