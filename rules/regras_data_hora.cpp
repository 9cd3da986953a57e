// Regras de data (dia do voo, dia da entrevista) e de hora da entrevista.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/regional.h"
#include "base/texto_util.h"
#include "rules/boHVL_C.h"
#include "rules/mensagens_regras.h"
#include "rules/passos_comuns.h"

namespace orbe {

namespace {

// Datas digitadas com "." ou "-" são lidas como se tivessem "/".
void separadoresDeData(ShortString& texto) {
    for (char& c : texto) {
        if (c == '.' || c == '-') c = '/';
    }
}

bool naoDisponivel(std::string_view texto) {
    std::string_view t = aparar(texto);
    return t.size() == 2 && minusculasAZ(t) == "nd";
}

// Horas e minutos ("hh:nn") da hora longa, entre apóstrofos.
ShortString horaMinutoEntreApostrofos(const std::string& horaLonga) {
    constexpr std::size_t kHoraMinuto = 5;
    return regras::entreApostrofos(std::string_view(horaLonga).substr(0, kHoraMinuto));
}

// Um número puro conta em dias, como a planilha guarda horas: vale a fração do dia.
std::optional<std::string> horaDeNumero(std::string_view texto) {
    constexpr std::size_t kCaracteresNumero = 6;
    std::optional<double> numero = regional::lerNumero(texto.substr(0, kCaracteresNumero));
    if (!numero || !std::isfinite(*numero)) return std::nullopt;
    double fracao = std::fabs(*numero - std::trunc(*numero));
    return regional::formatarHoraLonga(fracao);
}

std::optional<std::string> horaDeTexto(std::string_view texto) {
    constexpr std::size_t kCaracteresHora = 5;
    std::optional<regional::Hora> hora = regional::lerHora(texto.substr(0, kCaracteresHora));
    if (!hora) return std::nullopt;
    return regional::formatarHoraLonga(*hora);
}

}  // namespace

TSubVoHVL TboHVLConcessionaria::validaDataHVL(ShortString sCampo, ShortString sRef) const {
    const auto& m = mensagensRegras();
    const auto& perfil = regras::perfil::data;
    regras::normalizar(sCampo, perfil);
    separadoresDeData(sCampo);
    TSubVoHVL r = regras::resultadoPadrao(sCampo, perfil);
    if (naoDisponivel(sCampo)) {
        regras::anularValor(r);
        return r;
    }
    std::optional<Data> data = regional::lerData(sCampo, hoje_.ano);
    if (!data) {
        regras::recusar(r, sCampo, {m.dataInvalida});
        regras::anularValor(r);
    } else if (regional::formatarMesAno(*data) != sRef.view()) {
        regras::recusar(r, sCampo, {m.dataForaPeriodo});
    }
    return r;
}

TSubVoHVL TboHVLConcessionaria::validaHoraHVL(ShortString sCampo) const {
    const auto& m = mensagensRegras();
    TSubVoHVL r = regras::iniciarRegra(sCampo, regras::perfil::hora);
    if (aparar(sCampo).empty()) {
        r.setValor(m.horaNula);
        return r;
    }
    std::optional<std::string> horaLonga = horaDeNumero(sCampo);
    if (!horaLonga) horaLonga = horaDeTexto(sCampo);
    if (!horaLonga) {
        regras::recusar(r, sCampo, {m.horaInvalida});
        r.setValor(m.horaNula);
        return r;
    }
    ShortString horaMinuto = horaMinutoEntreApostrofos(*horaLonga);
    r.setValor(horaMinuto);
    r.setDado(horaMinuto);
    return r;
}

}  // namespace orbe
