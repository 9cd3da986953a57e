#pragma once
// A grade de resultados como valor do núcleo: linhas x 8 colunas de textos (windows-1252),
// cada um com no máximo 255 bytes, como texto curto.
// Linha 0 são os títulos; a coluna 7 (oculta na janela) guarda, nas linhas 0 a 4,
// as cinco linhas de cabeçalho do arquivo de críticas. Essas cinco células existem mesmo
// quando a grade tem menos linhas (uma grade de 2 linhas ainda guarda o cabeçalho inteiro),
// como numa grade de texto que guarda células além da contagem de linhas.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"

namespace orbe {

class GradeResultados {
public:
    static constexpr int kColunas = 8;
    static constexpr int kColunasVisiveis = 7;
    static constexpr int kColunaCabecalho = 7;

    // Como a janela nasce: 2 linhas (título sem textos e uma vazia).
    GradeResultados() : linhas_(2) {}

    int quantidadeLinhas() const { return static_cast<int>(linhas_.size()); }
    // Mudar a quantidade conserva as linhas que ficam; as novas vêm vazias.
    void definirQuantidadeLinhas(int n) { linhas_.resize(n < 1 ? 1 : static_cast<std::size_t>(n)); }

    // Fora dos limites: leitura dá texto vazio, escrita é ignorada
    // (menos nas cinco células do cabeçalho, que sempre existem).
    std::string_view celula(int linha, int coluna) const {
        if (celulaCabecalho(linha, coluna)) return cabecalho_[static_cast<std::size_t>(linha)];
        if (!dentro(linha, coluna)) return {};
        return linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(coluna)];
    }
    void definirCelula(int linha, int coluna, std::string_view texto) {
        if (texto.size() > ShortString::kMaximo) texto = texto.substr(0, ShortString::kMaximo);
        if (celulaCabecalho(linha, coluna)) {
            cabecalho_[static_cast<std::size_t>(linha)].assign(texto);
            return;
        }
        if (!dentro(linha, coluna)) return;
        linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(coluna)].assign(texto);
    }

    static constexpr int kLinhasCabecalho = 5;

private:
    static bool celulaCabecalho(int linha, int coluna) {
        return coluna == kColunaCabecalho && linha >= 0 && linha < kLinhasCabecalho;
    }
    bool dentro(int linha, int coluna) const {
        return linha >= 0 && linha < quantidadeLinhas() && coluna >= 0 && coluna < kColunas;
    }
    std::vector<std::array<std::string, kColunas>> linhas_;  // coluna 7 das linhas 0-4 sem uso
    std::array<std::string, kLinhasCabecalho> cabecalho_;
};

}  // namespace orbe
