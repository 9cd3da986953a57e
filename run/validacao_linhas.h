#pragma once
// A validação das linhas de entrevista de um bloco, célula a célula, pela regra da coluna.
// Um objeto por thread (guarda o que a linha em curso repete); o leiaute e as regras são
// partilhados e só lidos.

#include <array>
#include <string>

#include "base/short_string.h"
#include "rules/boHVL_C.h"
#include "run/bloco_linhas.h"

namespace orbe {

// O que a validação de qualquer linha usa, montado uma vez por execução.
struct LeiauteValidacao {
    LeiauteValidacao(int classe, int quantidadeColunas, std::string codigoAeroporto, ShortString referenciaMes,
                     std::string nomePlanilha);

    int classe;
    int quantidadeColunas;
    std::string codigoAeroporto;
    ShortString referenciaMes;  // mês (2) + ano (4), para a regra de data
    std::string nomePlanilha;   // windows-1252, para as mensagens
    int colunaConexao, colunaData, colunaHora, colunaPesquisador;
    std::array<std::string, 256> campos;  // o nome de cada posição, em maiúsculas, como no arquivo
};

class ValidacaoLinhas {
public:
    ValidacaoLinhas(const TboHVLConcessionaria& regras, const LeiauteValidacao& leiaute)
        : regras_(regras), l_(leiaute) {}

    // As linhas do bloco em ordem; a primeira que lança para o bloco, com o erro guardado nele.
    void validar(BlocoLinhas& bloco);

private:
    void validarLinha(const BlocoLinhas& bloco, int linha, std::vector<CriticaAchada>& criticas,
                      std::uint8_t& quantas);
    TSubVoHVL validarCelula(const BlocoLinhas& bloco, int linha, int posicao);
    TSubVoHVL validarColunaFixa(int posicao, const ShortString& texto) const;
    bool emConexao(const BlocoLinhas& bloco, int linha);
    void preencherRegistro(const BlocoLinhas& bloco, int linha, RegistroCritica& registro) const;

    const TboHVLConcessionaria& regras_;
    const LeiauteValidacao& l_;
    // A conexão da linha, lida na primeira nota dela.
    int linhaDaConexao_ = -1;
    bool conexao_ = false;
};

}  // namespace orbe
