#pragma once
// Um bloco de linhas de entrevista seguidas, como a leitura as trouxe (os textos das colunas do
// leiaute), e o que a validação achou nelas: a unidade que vai da leitura aos núcleos e deles,
// em ordem, para a gravação.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "results/arquivo_criticas.h"
#include "sheet/fatias_linhas.h"

namespace orbe {

// Uma crítica achada num bloco, com o valor da célula para o observador.
struct CriticaAchada {
    int linha = 0;
    int coluna = 0;
    RegistroCritica registro;
    std::string valor;
};

class BlocoLinhas {
public:
    static constexpr int kLinhas = 256;

    BlocoLinhas() = default;
    BlocoLinhas(int primeiraLinha, int colunas) : primeira_(primeiraLinha), colunas_(colunas) {}

    // Recomeça vazio (textos, falhas e o que a validação achou), a partir de primeiraLinha.
    void reiniciar(int primeiraLinha, int colunas);

    // Leitura: uma linha de cada vez, as colunas 1, 2, … em ordem.
    void comecarLinha();
    void acrescentarTexto(std::string_view texto);
    // A coluna seguinte não se deixou ler: a validação da linha lança este erro ao chegar nela.
    void falhaNaLeitura(std::exception_ptr falha);
    bool temFalha() const { return !falhas_.empty(); }

    int primeira() const { return primeira_; }
    int quantidade() const { return static_cast<int>(inicioLinha_.size()); }
    int ultima() const { return primeira_ + quantidade() - 1; }
    bool cheio() const { return quantidade() >= kLinhas; }

    // O texto lido da célula; a que não se deixou ler (e as depois dela) relança o erro.
    std::string_view texto(int linha, int coluna) const;

    // O que a validação achou: as críticas em ordem, quantas por linha, e a linha que parou
    // com erro (0: nenhuma; as linhas depois dela não foram validadas).
    std::vector<CriticaAchada> criticas;
    std::vector<std::uint8_t> criticasPorLinha;
    int linhaDoErro = 0;
    std::exception_ptr erro;

    // A fatia da planilha de onde as linhas vieram, e o que a contagem precisa de cada linha
    // dela (na ordem da fatia): se tem conteúdo nas colunas da contagem, e o erro da célula
    // que não se deixou ler ali.
    enum class NaContagem : std::uint8_t { ComConteudo, Vazia, Ilegivel };
    std::unique_ptr<planilha::FatiaLinhas> fatia;
    std::vector<NaContagem> naContagem;
    std::vector<std::exception_ptr> falhasNaContagem;  // só as das linhas ilegíveis
    bool confirmada = false;        // o leitor já a confirmou
    bool listasConferidas = false;  // validada de novo depois de uma lista relida
    // A cópia CSV das linhas da fatia, pronta para ir ao arquivo em ordem (vazio: nenhuma).
    struct LinhaCsv {
        int numero;
        std::uint32_t fim;  // fim dos campos dela em linhasCsv
        int campos;
    };
    std::string linhasCsv;
    std::vector<LinhaCsv> medidasCsv;
    std::exception_ptr falhaCsv;  // uma célula que não se deixou ler: a cópia se desfaz

private:
    struct Falha {
        int linha;
        int coluna;
        std::exception_ptr erro;
    };

    int primeira_ = 2;
    int colunas_ = 0;
    std::string textos_;
    std::vector<std::uint32_t> fins_;         // fim de cada texto em textos_
    std::vector<std::uint32_t> inicioLinha_;  // primeiro texto de cada linha em fins_
    std::vector<Falha> falhas_;
};

}  // namespace orbe
