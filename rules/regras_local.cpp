// Regras do lugar da entrevista: o código ICAO do aeroporto e a localidade.

#include "rules/boHVL_C.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

TSubVoHVL TboHVLConcessionaria::validaAeroportoHVL(ShortString sCampo, ShortString sComparar) const {
    const auto& perfil = regras::perfil::aeroporto;
    // Só a célula é normalizada; o código da janela vale como está.
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (sCampo == sComparar) return r;
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {mensagensRegras().aeroporto});
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaLocalEntrevistaHVL(ShortString sCampo) const {
    const auto& perfil = regras::perfil::localEntrevista;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (!sCampo.empty()) return r;
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {mensagensRegras().localidade});
    return r;
}

}  // namespace orbe
