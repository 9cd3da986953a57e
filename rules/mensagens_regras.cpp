#include "rules/mensagens_regras.h"

#include "base/codigo_pagina.h"

namespace orbe {

MensagensRegras montarMensagensRegras() {
    MensagensRegras m;
    m.vazio = win1252DeUtf8("Vazio");
    m.nulo = win1252DeUtf8("null");
    m.horaNula = win1252DeUtf8(" null");
    m.ok = win1252DeUtf8("OK");
    m.abertura = win1252DeUtf8("Valor [");

    m.notaConexao = win1252DeUtf8(", para resposta de pax em conexao.");
    m.notaForaFaixa = win1252DeUtf8("] fora da faixa de nota do ");
    m.notaInvalida = win1252DeUtf8("] não esperado para nota do ");
    m.pontoFinal = win1252DeUtf8(".");

    m.notaGeralForaFaixa = win1252DeUtf8("] fora da faixa de nota geral.");
    m.notaGeralInvalida = win1252DeUtf8("] não esperado para nota geral.");
    m.conexaoPax = win1252DeUtf8("] conexão passageiro deve ser S ou N.");

    m.tipoVoo = win1252DeUtf8("] inválido para tipo de voo.");
    m.numeroVoo = win1252DeUtf8("] não é um número de voo válido.");
    m.empresaNaoEncontrada = win1252DeUtf8("] não encontrado na base de dados de empresas aéreas.");
    m.empresasAusente =
        win1252DeUtf8("A biblioteca de Empresas Aéreas [vrt1.dll] não foi encontrada pelo sistema.");
    m.qtEmbarque = win1252DeUtf8("] não esperado para quantidade de embarque.");

    m.aeroporto = win1252DeUtf8("] não esperado para o código ICAO do aeroporto.");
    m.localidade = win1252DeUtf8("] não esperado para localidade.");

    m.sexo = win1252DeUtf8("] não esperado para sexo.");
    m.idadeForaFaixa = win1252DeUtf8("] não está dentro de uma faixa etária esperada.");
    m.idadeInvalida = win1252DeUtf8("] não esperado para idade.");
    m.escolaridade = win1252DeUtf8("] não esperado para escolaridade.");
    m.tipoAcessoForaFaixa = win1252DeUtf8("] fora da faixa de tipo de acesso.");
    m.tipoAcessoInvalido = win1252DeUtf8("] inválido para tipo de acesso.");

    m.dataInvalida = win1252DeUtf8("] não é uma data válida.");
    m.dataForaPeriodo = win1252DeUtf8("] não é uma data dentro do período de referência.");
    m.horaInvalida = win1252DeUtf8("] não é uma hora válida.");

    m.nomePesquisador = win1252DeUtf8("] não esperado para nome do Pesquisador!");
    m.destinoFinal = win1252DeUtf8("] não esperado para destino final do entrevistado!");
    m.unidadesAusente =
        win1252DeUtf8("A biblioteca de Unidade da Federação não foi encontrada pelo sistema.");
    m.paisesAusente = win1252DeUtf8("A biblioteca de Países não foi encontrada pelo sistema.");
    return m;
}

}  // namespace orbe
