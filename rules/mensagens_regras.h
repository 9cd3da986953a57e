#pragma once
// Os textos fixos das regras de campo, em windows-1252, convertidos uma única vez.

#include <string>

namespace orbe {

struct MensagensRegras {
    std::string vazio;          // "Vazio": o texto mostrado no lugar de um campo vazio
    std::string nulo;           // "null"
    std::string horaNula;       // " null", com o branco à frente
    std::string ok;             // "OK"
    std::string abertura;       // "Valor ["

    std::string notaConexao;    // ", para resposta de pax em conexao."
    std::string notaForaFaixa;  // "] fora da faixa de nota do "
    std::string notaInvalida;   // "] não esperado para nota do "
    std::string pontoFinal;     // "."

    std::string notaGeralForaFaixa;
    std::string notaGeralInvalida;
    std::string conexaoPax;

    std::string tipoVoo;
    std::string numeroVoo;
    std::string empresaNaoEncontrada;
    std::string empresasAusente;
    std::string qtEmbarque;

    std::string aeroporto;
    std::string localidade;

    std::string sexo;
    std::string idadeForaFaixa;
    std::string idadeInvalida;
    std::string escolaridade;
    std::string tipoAcessoForaFaixa;
    std::string tipoAcessoInvalido;

    std::string dataInvalida;
    std::string dataForaPeriodo;
    std::string horaInvalida;

    std::string nomePesquisador;
    std::string destinoFinal;
    std::string unidadesAusente;
    std::string paisesAusente;
};

MensagensRegras montarMensagensRegras();

// Construídas na primeira chamada; imutáveis depois. Em linha: cada regra a chama.
inline const MensagensRegras& mensagensRegras() {
    static const MensagensRegras mensagens = montarMensagensRegras();
    return mensagens;
}

}  // namespace orbe
