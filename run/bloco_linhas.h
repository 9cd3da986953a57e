#pragma once
// Um bloco de linhas de entrevista seguidas, como a leitura as trouxe (os textos das colunas do
// leiaute), e o que a validação achou nelas: a unidade que vai da leitura aos núcleos e deles,
// em ordem, para a gravação.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "results/arquivo_criticas.h"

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

    BlocoLinhas(int primeiraLinha, int colunas) : primeira_(primeiraLinha), colunas_(colunas) {}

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

private:
    struct Falha {
        int linha;
        int coluna;
        std::exception_ptr erro;
    };

    int primeira_;
    int colunas_;
    std::string textos_;
    std::vector<std::uint32_t> fins_;         // fim de cada texto em textos_
    std::vector<std::uint32_t> inicioLinha_;  // primeiro texto de cada linha em fins_
    std::vector<Falha> falhas_;
};

}  // namespace orbe
