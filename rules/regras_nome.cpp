// Regra dos nomes (pesquisador, passageiro, contato) e do destino final.

#include <string_view>

#include "base/texto_util.h"
#include "rules/boHVL_C.h"
#include "rules/listas_referencia.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

namespace {

enum ModoNome : std::uint8_t { NomePesquisador = 1, NomePassageiro, ContatoPassageiro, DestinoFinal };

}  // namespace

TSubVoHVL TboHVLConcessionaria::validaNomeHVL(ShortString sCampo, std::uint8_t x) const {
    const auto& m = mensagensRegras();
    // valor e dado guardam o texto antes da passagem a maiúsculas do destino.
    TSubVoHVL r = regras::iniciarRegra(sCampo, regras::perfil::nome);

    if (x == NomePesquisador) {
        if (sCampo.size() < 2) regras::recusar(r, sCampo, {m.nomePesquisador});
        return r;
    }
    if (x != DestinoFinal) return r;

    regras::maiusculasNoLugar(sCampo);
    if (sCampo.empty()) return r;

    std::size_t tamanho = aparar(sCampo).size();
    if (tamanho == 2 || tamanho == 3) {
        bool unidade = tamanho == 2;
        auto lista = unidade ? ListaReferencia::UnidadesFederacao : ListaReferencia::Paises;
        switch (listas_->procurar(lista, sCampo)) {
            case ResultadoConsulta::Encontrado: return r;
            case ResultadoConsulta::ListaAusente:
                r.setMensagem(unidade ? m.unidadesAusente : m.paisesAusente);
                r.setSucesso(false);
                return r;
            case ResultadoConsulta::NaoEncontrado: break;
        }
    }
    regras::recusar(r, sCampo, {m.destinoFinal});
    return r;
}

}  // namespace orbe
