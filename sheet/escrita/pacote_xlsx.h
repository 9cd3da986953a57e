#pragma once
// As partes fixas de uma pasta .xlsx gravada por nós (tipos, relações, pasta, estilos) e o
// começo e o fim de cada planilha: o leiaute (colunas, título congelado, filtro, impressão)
// que vai antes e depois das linhas, que quem grava manda aos poucos.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbe::planilha {

// Os estilos de célula de estilosXlsx(), pelo índice.
enum EstiloCelula : int {
    kEstiloPadrao = 0,
    kEstiloData = 1,
    kEstiloHora = 2,
    kEstiloDataHora = 3,
    kEstiloMarcada = 4,  // + 1, 2, 3: data, hora, data e hora
    kEstiloTitulo = 8,
    kEstiloLigacao = 9,
    kEstiloQuebraTexto = 10,
};

struct LeiauteFolha {
    std::string nomeUtf8;
    int ultimaLinha = 0;   // a dimensão; 0: vazia
    int ultimaColuna = 0;
    std::vector<std::pair<int, double>> larguras;  // coluna (a partir de 1), largura em caracteres
    bool congelarTitulo = true;                   // a linha 1 fica na tela ao rolar
    bool repetirTitulo = true;                    // e se repete em cada página impressa
    bool filtro = false;                          // filtro automático sobre A1 até a dimensão
    bool umaPaginaDeLargura = false;
    bool notas = false;                           // tem notas (só a primeira planilha), impressas no fim
    // A célula que a pasta abre selecionada e à vista (0: a primeira, com a parte de baixo no topo).
    int linhaEmFoco = 0;
    int colunaEmFoco = 0;
};

// Do cabeçalho XML até <sheetData>.
std::string inicioFolha(const LeiauteFolha& leiaute);
// De </sheetData> ao fim; `ligacoes`: os <hyperlink .../> já montados.
std::string fimFolha(const LeiauteFolha& leiaute, std::string_view ligacoes);

// Nome da parte da planilha `indice` (a partir de 1).
std::string parteFolha(int indice);
inline constexpr const char* kParteNotas = "xl/comments1.xml";
inline constexpr const char* kParteDesenhoNotas = "xl/drawings/vmlDrawing1.vml";

// As partes fixas, como (nome, conteúdo), para as planilhas dadas na ordem.
std::vector<std::pair<std::string, std::string>> partesFixas(const std::vector<LeiauteFolha>& folhas);

}  // namespace orbe::planilha
