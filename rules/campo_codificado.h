#pragma once
// A forma comum dos campos numéricos opcionais (faixa etária, escolaridade, tipo de acesso,
// nota geral, quantidade de embarques): vazio vale; senão, um inteiro dentro da faixa.

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "rules/boHVL_C.h"
#include "rules/passos_comuns.h"

namespace orbe::regras {

struct CampoCodificado {
    std::int32_t minimo;
    std::int32_t maximo;
    std::string_view finalForaFaixa;   // fim da mensagem do inteiro fora da faixa
    bool anulaForaFaixa;               // valor "null" após essa recusa
    std::string_view finalNaoInteiro;  // fim da mensagem do texto que não é inteiro
};

TSubVoHVL validarCampoCodificado(ShortString texto, const PerfilRegra& perfil,
                                 const CampoCodificado& campo);

}  // namespace orbe::regras
