#pragma once
// A grade de resultados como valor do núcleo: linhas x 8 colunas de textos (windows-1252),
// cada um com no máximo 255 bytes, como texto curto.
// Linha 0 são os títulos; a coluna 7 (oculta na janela) guarda, nas linhas 0 a 4,
// as cinco linhas de cabeçalho do arquivo de críticas.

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

    // Fora dos limites: leitura dá texto vazio, escrita é ignorada.
    std::string_view celula(int linha, int coluna) const {
        if (!dentro(linha, coluna)) return {};
        return linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(coluna)];
    }
    void definirCelula(int linha, int coluna, std::string_view texto) {
        if (!dentro(linha, coluna)) return;
        if (texto.size() > ShortString::kMaximo) texto = texto.substr(0, ShortString::kMaximo);
        linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(coluna)].assign(texto);
    }

private:
    bool dentro(int linha, int coluna) const {
        return linha >= 0 && linha < quantidadeLinhas() && coluna >= 0 && coluna < kColunas;
    }
    std::vector<std::array<std::string, kColunas>> linhas_;
};

}  // namespace orbe
