#pragma once
// A grade de resultados como valor do núcleo: linhas x 8 colunas de textos (windows-1252),
// cada um com no máximo 255 bytes, como texto curto.
// Linha 0 são os títulos; a coluna 7 (oculta na janela) guarda, nas linhas 0 a 4,
// as cinco linhas de cabeçalho do arquivo de críticas. Essas cinco células existem mesmo
// quando a grade tem menos linhas (uma grade de 2 linhas ainda guarda o cabeçalho inteiro),
// como numa grade de texto que guarda células além da contagem de linhas.
// As linhas de crítica podem vir do próprio arquivo de críticas (mostrarRegistros): a grade
// guarda o índice do arquivo, não os textos, e lê do disco as linhas que alguém pede. Uma
// escrita numa dessas linhas copia a linha para a grade antes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/linhas_texto.h"
#include "base/short_string.h"

namespace orbe {

// Os campos de um registro de crítica nas colunas 1 a 6 da grade: até o quinto ";" cada campo
// na sua coluna; do quinto em diante tudo na coluna 6, para um ";" dentro da análise não
// empurrar texto para a coluna oculta. Devolve a última coluna que o registro alcança (1 a 6):
// um registro com menos campos não escreve nas colunas seguintes.
int dividirRegistroCritica(std::string_view registro, std::array<std::string_view, 6>& campos);

class GradeResultados {
public:
    static constexpr int kColunas = 8;
    static constexpr int kColunasVisiveis = 7;
    static constexpr int kColunaCabecalho = 7;
    static constexpr int kLinhasCabecalho = 5;

    // Como a janela nasce: 2 linhas (título sem textos e uma vazia).
    GradeResultados() = default;

    int quantidadeLinhas() const { return quantidade_; }
    // Mudar a quantidade conserva as linhas que ficam; as novas vêm vazias.
    void definirQuantidadeLinhas(int n);

    // Fora dos limites: leitura dá texto vazio, escrita é ignorada
    // (menos nas cinco células do cabeçalho, que sempre existem).
    // A vista vale até a próxima escrita na grade, ou até a leitura de outras
    // kLinhasLidas linhas vindas do arquivo.
    std::string_view celula(int linha, int coluna) const;
    void definirCelula(int linha, int coluna, std::string_view texto);

    // Esvazia de uma vez as células das linhas 1 em diante (e as do cabeçalho nas linhas 1 a 4),
    // como escrever "" em cada célula das linhas 1 a quantidadeLinhas().
    void esvaziarLinhas();

    // As linhas 1 a `registros` passam a mostrar as linhas primeiraLinha, primeiraLinha + 1, ...
    // do arquivo: na coluna 0 a ordem (1, 2, ... com ponto de milhar), nas colunas 1 a 6 os
    // campos (dividirRegistroCritica); as colunas que um registro curto não alcança, e a 7,
    // ficam como estavam. `curtos` diz quais dessas linhas da grade têm registro curto.
    // A grade precisa já ter registros + 1 linhas.
    void mostrarRegistros(std::shared_ptr<const LinhasIndexadas> arquivo, std::size_t primeiraLinha,
                          int registros, const std::vector<int>& curtos);

    static constexpr std::size_t kLinhasLidas = 8;

    // O arquivo de críticas de onde vêm as linhas; nulo quando nenhuma vem de arquivo.
    const std::filesystem::path* caminhoArquivo() const { return arquivo_ ? &arquivo_->caminho() : nullptr; }
    // Uma leitura já achou o arquivo regravado depois de mostrado: as linhas dele vêm vazias
    // até a grade ser lida de novo (recarregarGradeSeMudou). Não consulta o disco.
    bool mudancaDoArquivoVista() const { return arquivo_ && arquivo_->mudancaVista(); }
    // Para quem monta algo com todas as linhas (o relatório, a exportação), depois de lê-las:
    // lança orbe::Erro se o arquivo mudou, em vez de deixar passar linhas vazias.
    void exigirArquivoIntacto() const;

private:
    static bool celulaCabecalho(int linha, int coluna) {
        return coluna == kColunaCabecalho && linha >= 0 && linha < kLinhasCabecalho;
    }
    bool dentro(int linha, int coluna) const {
        return linha >= 0 && linha < quantidade_ && coluna >= 0 && coluna < kColunas;
    }

    // Os oito textos de uma linha num só bloco, com o tamanho de cada um (até 255): uma grade
    // de centenas de milhares de linhas não paga oito objetos de texto por linha.
    class Linha {
    public:
        std::string_view celula(std::size_t coluna) const {
            return std::string_view(textos_).substr(inicio(coluna), tamanhos_[coluna]);
        }
        void definir(std::size_t coluna, std::string_view texto);

    private:
        std::size_t inicio(std::size_t coluna) const {
            std::size_t i = 0;
            for (std::size_t c = 0; c < coluna; ++c) i += tamanhos_[c];
            return i;
        }
        std::string textos_;
        std::array<std::uint8_t, kColunas> tamanhos_{};
    };

    // Uma linha do arquivo já lida e dividida: as colunas 0 (a ordem) a `alcance`.
    struct LinhaLida {
        int linha = 0;  // 0: sem linha
        int alcance = 0;
        std::string texto;
        std::string ordem;
        std::array<std::size_t, 6> inicios{};
        std::array<std::uint8_t, 6> tamanhos{};
    };
    // O que a leitura do arquivo guarda; cada grade tem o seu (a cópia começa vazia).
    struct Leitor {
        Leitor() = default;
        Leitor(const Leitor&) {}
        Leitor& operator=(const Leitor&) {
            esquecer();
            return *this;
        }
        void esquecer();
        LinhasIndexadas::Leitura leitura;
        std::array<LinhaLida, kLinhasLidas> lidas;
        std::size_t proxima = 0;
    };

    bool doArquivo(int linha) const {
        return registros_ > 0 && linha >= 1 && linha <= registros_ && !alteradas_.contains(linha);
    }
    const LinhaLida& lida(int linha) const;
    std::string_view propria(int linha, int coluna) const {
        const auto l = static_cast<std::size_t>(linha);
        return l < linhas_.size() ? linhas_[l].celula(static_cast<std::size_t>(coluna)) : std::string_view();
    }
    void copiarDoArquivo(int linha);

    int quantidade_ = 2;
    std::vector<Linha> linhas_;  // as linhas da própria grade; as que faltam no fim, vazias
    std::array<std::string, kLinhasCabecalho> cabecalho_;
    std::shared_ptr<const LinhasIndexadas> arquivo_;
    std::size_t primeiraLinha_ = 0;
    int registros_ = 0;                  // linhas 1..registros_ vêm do arquivo
    std::unordered_set<int> alteradas_;  // as que já foram copiadas para linhas_
    mutable Leitor leitor_;
};

}  // namespace orbe
