#include "rules/campo_codificado.h"

#include <optional>

#include "base/regional.h"
#include "base/texto_util.h"

namespace orbe::regras {

TSubVoHVL validarCampoCodificado(ShortString texto, const PerfilRegra& perfil,
                                 const CampoCodificado& campo) {
    TSubVoHVL r = iniciarRegra(texto, perfil);
    if (aparar(texto).empty()) {
        // Pergunta sem resposta é válida.
        anularValor(r);
        return r;
    }
    std::optional<std::int32_t> n = regional::lerInteiro(texto);
    if (!n) {
        recusar(r, texto, {campo.finalNaoInteiro});
        anularValor(r);
    } else if (*n < campo.minimo || *n > campo.maximo) {
        recusar(r, texto, {campo.finalForaFaixa});
        if (campo.anulaForaFaixa) anularValor(r);
    }
    return r;
}

}  // namespace orbe::regras
