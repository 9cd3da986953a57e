// Regras do perfil do entrevistado: sexo, faixa etária, escolaridade e tipo de acesso.

#include <string_view>

#include "rules/boHVL_C.h"
#include "rules/campo_codificado.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

TSubVoHVL TboHVLConcessionaria::validaSexoHVL(ShortString sCampo) const {
    const auto& perfil = regras::perfil::sexo;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (sCampo == std::string_view("M") || sCampo == std::string_view("F")) return r;
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {mensagensRegras().sexo});
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaIdadeHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return regras::validarCampoCodificado(sCampo, regras::perfil::idade,
                         {1, 8, m.idadeForaFaixa, false, m.idadeInvalida});
}

TSubVoHVL TboHVLConcessionaria::validaEscolaridadeHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return regras::validarCampoCodificado(sCampo, regras::perfil::escolaridade,
                         {1, 6, m.escolaridade, false, m.escolaridade});
}

TSubVoHVL TboHVLConcessionaria::validaTipoAcessoHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return regras::validarCampoCodificado(sCampo, regras::perfil::tipoAcesso,
                         {1, 7, m.tipoAcessoForaFaixa, true, m.tipoAcessoInvalido});
}

}  // namespace orbe
