// Regras do perfil do entrevistado: sexo, faixa etária, escolaridade e tipo de acesso.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/regional.h"
#include "base/texto_util.h"
#include "rules/boHVL_C.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

namespace {

// Os três campos codificados diferem só na faixa, nas mensagens e no valor após a recusa.
struct CampoCodificado {
    std::int32_t minimo;
    std::int32_t maximo;
    std::string_view finalForaFaixa;
    bool anulaForaFaixa;
    std::string_view finalNaoInteiro;
};

TSubVoHVL validarCodigo(ShortString texto, const regras::PerfilRegra& perfil,
                        const CampoCodificado& campo) {
    TSubVoHVL r = regras::iniciarRegra(texto, perfil);
    if (aparar(texto).empty()) {
        // Pergunta sem resposta é válida.
        regras::anularValor(r);
        return r;
    }
    std::optional<std::int32_t> n = regional::lerInteiro(texto);
    if (!n) {
        regras::recusar(r, texto, {campo.finalNaoInteiro});
        regras::anularValor(r);
    } else if (*n < campo.minimo || *n > campo.maximo) {
        regras::recusar(r, texto, {campo.finalForaFaixa});
        if (campo.anulaForaFaixa) regras::anularValor(r);
    }
    return r;
}

}  // namespace

TSubVoHVL TboHVLConcessionaria::validaSexoHVL(ShortString sCampo) const {
    const auto& perfil = regras::perfil::sexo;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (sCampo == std::string_view("M") || sCampo == std::string_view("F")) return r;
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {mensagensRegras().sexo});
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaIdadeHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return validarCodigo(sCampo, regras::perfil::idade,
                         {1, 8, m.idadeForaFaixa, false, m.idadeInvalida});
}

TSubVoHVL TboHVLConcessionaria::validaEscolaridadeHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return validarCodigo(sCampo, regras::perfil::escolaridade,
                         {1, 6, m.escolaridade, false, m.escolaridade});
}

TSubVoHVL TboHVLConcessionaria::validaTipoAcessoHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return validarCodigo(sCampo, regras::perfil::tipoAcesso,
                         {1, 7, m.tipoAcessoForaFaixa, true, m.tipoAcessoInvalido});
}

}  // namespace orbe
