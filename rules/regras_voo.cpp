// Regras do voo: tipo, número, empresa aérea e quantidade de embarques.

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/regional.h"
#include "base/texto_util.h"
#include "rules/boHVL_C.h"
#include "rules/campo_codificado.h"
#include "rules/listas_referencia.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

namespace {

// Padrão "0000": pelo menos quatro dígitos, zeros à esquerda, sinal antes deles.
ShortString numeroComQuatroDigitos(std::int32_t n) {
    std::int64_t absoluto = n < 0 ? -static_cast<std::int64_t>(n) : n;
    char digitos[24];
    auto [fim, ec] = std::to_chars(digitos, digitos + sizeof digitos, absoluto);
    (void)ec;
    std::size_t quantos = static_cast<std::size_t>(fim - digitos);
    ShortString r;
    if (n < 0) r += '-';
    for (std::size_t k = quantos; k < 4; ++k) r += '0';
    r += std::string_view(digitos, quantos);
    return r;
}

constexpr std::size_t kDigitosMostradosVoo = 8;

}  // namespace

TSubVoHVL TboHVLConcessionaria::validaTipoVooHVL(ShortString sCampo) const {
    const auto& perfil = regras::perfil::tipoVoo;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    if (sCampo == std::string_view("D") || sCampo == std::string_view("I")) return r;
    regras::recusar(r, regras::textoMostrado(sCampo, perfil), {mensagensRegras().tipoVoo});
    regras::anularValor(r);
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaNumeroVoo(ShortString sCampo) const {
    const auto& perfil = regras::perfil::numeroVoo;
    TSubVoHVL r = regras::iniciarRegra(sCampo, perfil);
    auto recusarNumero = [&] {
        std::string_view mostrado = regras::textoMostrado(sCampo, perfil);
        regras::recusar(r, mostrado.substr(0, kDigitosMostradosVoo), {mensagensRegras().numeroVoo});
        regras::anularValor(r);
    };
    std::optional<std::int32_t> n = regional::lerInteiro(sCampo);
    if (!n) {
        recusarNumero();
        return r;
    }
    ShortString formatado = numeroComQuatroDigitos(*n);
    r.setValor(formatado);
    r.setDado(regras::entreApostrofos(formatado));
    if (*n < 1 || *n > 9999) recusarNumero();
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaEmpresaHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    TSubVoHVL r = regras::iniciarRegra(sCampo, regras::perfil::empresa);
    constexpr std::size_t kTamanhoCodigo = 3;
    if (sCampo.size() == kTamanhoCodigo) {
        switch (listas_->procurar(ListaReferencia::Empresas, sCampo)) {
            case ResultadoConsulta::Encontrado: return r;
            case ResultadoConsulta::ListaAusente:
                r.setMensagem(m.empresasAusente);
                r.setSucesso(false);
                return r;
            case ResultadoConsulta::NaoEncontrado: break;
        }
    }
    regras::recusar(r, sCampo, {m.empresaNaoEncontrada});
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaQtEmbarqueHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    return regras::validarCampoCodificado(sCampo, regras::perfil::qtEmbarque,
                                          {0, 99, m.qtEmbarque, true, m.qtEmbarque});
}

}  // namespace orbe
