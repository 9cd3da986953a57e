#include "sheet/pasta_trabalho.h"

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/regional.h"

namespace orbe::planilha {

namespace {

// Só hora quando o número de série não chega a um dia; a hora vai ao milissegundo
// mais próximo e aparece até o segundo.
std::string textoDeData(double serial) {
    DataHora dh = dataHoraDeSerial(serial);
    regional::Hora hora{dh.hora, dh.minuto, dh.segundo};
    if (serial >= 0 && serial < 1) return regional::formatarHoraLonga(hora);
    if (dh.hora == 0 && dh.minuto == 0 && dh.segundo == 0 && dh.milissegundo == 0)
        return regional::formatarData(dh.data);
    return regional::formatarData(dh.data) + " " + regional::formatarHoraLonga(hora);
}

}  // namespace

std::string paraTexto(const ValorCelula& valor) {
    switch (valor.tipo) {
        case ValorCelula::Tipo::Vazio: return {};
        case ValorCelula::Tipo::Numero: return regional::formatarNumero(valor.numero);
        case ValorCelula::Tipo::Data: return textoDeData(valor.numero);
        case ValorCelula::Tipo::Logico: return valor.logico ? "True" : "False";
        case ValorCelula::Tipo::Texto:
        case ValorCelula::Tipo::Erro: return valor.texto;
    }
    return {};
}

std::string PastaTrabalho::nomePlanilhaUtf8(int indice) const { return utf8DeWin1252(nomePlanilha(indice)); }

std::string referenciaCelula(int linha, int coluna) {
    std::string letras;
    for (int c = coluna; c > 0; c = (c - 1) / 26) letras.insert(letras.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letras + std::to_string(linha);
}

}  // namespace orbe::planilha
