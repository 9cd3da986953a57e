// Regras das notas: a nota de cada item (com a admissão por conexão), a nota geral e
// o indicador de passageiro em conexão.

#include <optional>
#include <string>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/texto_util.h"
#include "rules/boHVL_C.h"
#include "rules/campo_codificado.h"
#include "rules/catalogos_itens.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

namespace {

enum class Admissao { Admite, Recusa, NaoInteiro };

// conexaoNota sem exceção: a regra de nota usa esta forma para não pagar o lançamento
// a cada nota ilegível.
Admissao admissaoPorConexao(std::string_view nota, std::uint8_t tipo, std::uint8_t i,
                            bool conexao) {
    if (tipo < 4 || tipo > 7) return Admissao::Recusa;
    if (!itemDeConexao(tipo, i)) return Admissao::Admite;
    std::string_view t = aparar(nota);
    if (t.empty()) return Admissao::Admite;
    if (conexao) return Admissao::Recusa;
    std::optional<std::int32_t> n = regional::lerInteiro(t);
    if (!n) return Admissao::NaoInteiro;
    return (*n >= 0 && *n <= 5) ? Admissao::Admite : Admissao::Recusa;
}

bool dentroDaEscala(std::int32_t n, std::uint8_t anexo, std::uint8_t index) {
    if (n >= 1 && n <= 5) return true;
    return itemDeZeroADez(anexo, index) && n >= 0 && n <= 10;
}

}  // namespace

bool TboHVLConcessionaria::conexaoNota(ShortString nota, std::uint8_t tipo, std::uint8_t i,
                                       bool conexao) const {
    switch (admissaoPorConexao(nota, tipo, i, conexao)) {
        case Admissao::Admite: return true;
        case Admissao::Recusa: return false;
        case Admissao::NaoInteiro: break;
    }
    throw Erro("'" + utf8DeWin1252(aparar(nota)) + "' não é um valor inteiro válido");
}

TSubVoHVL TboHVLConcessionaria::validaNotaHVL(ShortString sCampo, std::uint8_t index,
                                              std::uint8_t anexo, bool conexao) const {
    const auto& m = mensagensRegras();
    const auto& perfil = regras::perfil::nota;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    // O nome do item só entra na mensagem de recusa.
    auto item = [&] { return itensNota(anexo, index); };

    auto naoEsperado = [&] {
        regras::recusar(r, sCampo, {m.notaInvalida, item(), m.pontoFinal});
        regras::anularValor(r);
    };

    Admissao admissao = admissaoPorConexao(sCampo, anexo, index, conexao);
    if (admissao == Admissao::NaoInteiro) {
        naoEsperado();
        return r;
    }
    if (admissao == Admissao::Recusa) {
        regras::recusar(r, regras::textoMostrado(sCampo, perfil),
                        {m.notaForaFaixa, item(), m.notaConexao});
        regras::anularValor(r);
        return r;
    }
    if (sCampo.empty()) {
        // Item sem resposta é válido.
        regras::anularValor(r);
        return r;
    }
    std::optional<std::int32_t> n = regional::lerInteiro(sCampo);
    if (!n) {
        naoEsperado();
    } else if (!dentroDaEscala(*n, anexo, index)) {
        regras::recusar(r, sCampo, {m.notaForaFaixa, item(), m.pontoFinal});
        regras::anularValor(r);
    }
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaNotaGeralHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return regras::validarCampoCodificado(sCampo, regras::perfil::notaGeral,
                                          {0, 10, m.notaGeralForaFaixa, true, m.notaGeralInvalida});
}

TSubVoHVL TboHVLConcessionaria::validaConexaoPax(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    const auto& perfil = regras::perfil::conexaoPax;
    // Sem trocas de caracteres: o registro nasce vazio e só recebe valor ao aceitar.
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (sCampo == std::string_view("N") || sCampo == std::string_view("S")) {
        r.setMensagem(m.ok);
        r.setSucesso(true);
        r.setValor(regras::entreApostrofos(sCampo));
        r.setDado(regras::entreApostrofos(sCampo));
        return r;
    }
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {m.conexaoPax});
    return r;
}

}  // namespace orbe
