#pragma once
// A grade de resultados como valor do núcleo: linhas x 8 colunas de textos (windows-1252),
// cada um com no máximo 255 bytes, como texto curto.
// Linha 0 são os títulos; a coluna 7 (oculta na janela) guarda, nas linhas 0 a 4,
// as cinco linhas de cabeçalho do arquivo de críticas. Essas cinco células existem mesmo
// quando a grade tem menos linhas (uma grade de 2 linhas ainda guarda o cabeçalho inteiro),
// como numa grade de texto que guarda células além da contagem de linhas.

#include <array>
#include <cstddef>
#include <cstdint>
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
    // A vista vale até a próxima escrita na mesma linha.
    std::string_view celula(int linha, int coluna) const {
        if (celulaCabecalho(linha, coluna)) return cabecalho_[static_cast<std::size_t>(linha)];
        if (!dentro(linha, coluna)) return {};
        return linhas_[static_cast<std::size_t>(linha)].celula(static_cast<std::size_t>(coluna));
    }
    void definirCelula(int linha, int coluna, std::string_view texto) {
        if (texto.size() > ShortString::kMaximo) texto = texto.substr(0, ShortString::kMaximo);
        if (celulaCabecalho(linha, coluna)) {
            cabecalho_[static_cast<std::size_t>(linha)].assign(texto);
            return;
        }
        if (!dentro(linha, coluna)) return;
        linhas_[static_cast<std::size_t>(linha)].definir(static_cast<std::size_t>(coluna), texto);
    }

    static constexpr int kLinhasCabecalho = 5;

private:
    static bool celulaCabecalho(int linha, int coluna) {
        return coluna == kColunaCabecalho && linha >= 0 && linha < kLinhasCabecalho;
    }
    bool dentro(int linha, int coluna) const {
        return linha >= 0 && linha < quantidadeLinhas() && coluna >= 0 && coluna < kColunas;
    }
    // Os oito textos de uma linha num só bloco, com o tamanho de cada um (até 255): uma grade
    // de centenas de milhares de críticas não paga oito objetos de texto por linha.
    class Linha {
    public:
        std::string_view celula(std::size_t coluna) const {
            return std::string_view(textos_).substr(inicio(coluna), tamanhos_[coluna]);
        }
        void definir(std::size_t coluna, std::string_view texto) {
            // Sem replace: o GCC 12 com -O3 acusa nele uma falsa cópia sobreposta (-Wrestrict).
            const std::size_t i = inicio(coluna);
            const std::size_t fim = i + tamanhos_[coluna];
            if (fim == textos_.size()) {
                // A última célula preenchida (o caso de quem enche a linha em ordem).
                textos_.resize(i);
                textos_.append(texto);
            } else {
                std::string novo;
                novo.reserve(textos_.size() - tamanhos_[coluna] + texto.size());
                novo.append(textos_, 0, i).append(texto).append(textos_, fim);
                textos_.swap(novo);
            }
            tamanhos_[coluna] = static_cast<std::uint8_t>(texto.size());
            // Linha esvaziada devolve o seu bloco: a grade limpa antes de uma nova execução
            // não segura a memória das críticas anteriores.
            if (textos_.empty() && textos_.capacity() > 0) std::string().swap(textos_);
        }

    private:
        std::size_t inicio(std::size_t coluna) const {
            std::size_t i = 0;
            for (std::size_t c = 0; c < coluna; ++c) i += tamanhos_[c];
            return i;
        }
        std::string textos_;
        std::array<std::uint8_t, kColunas> tamanhos_{};
    };

    std::vector<Linha> linhas_;  // coluna 7 das linhas 0-4 sem uso
    std::array<std::string, kLinhasCabecalho> cabecalho_;
};

}  // namespace orbe
