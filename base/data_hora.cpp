#include "base/data_hora.h"

#include <cmath>

namespace orbe {

namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;

// Dias desde 01/01/1970 no calendário gregoriano proléptico: eras de 400 anos, março como primeiro mês.
std::int64_t diasDeData(int ano, int mes, int dia) {
    const std::int64_t a = ano - (mes <= 2 ? 1 : 0);
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const std::int64_t anoDaEra = a - era * 400;
    const std::int64_t diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const std::int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    return era * 146097 + diaDaEra - 719468;
}

Data dataDeDias(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t diaDaEra = z - era * 146097;
    const std::int64_t anoDaEra =
        (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const std::int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    const std::int64_t mp = (5 * diaDoAno + 2) / 153;
    const int dia = static_cast<int>(diaDoAno - (153 * mp + 2) / 5 + 1);
    const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int ano = static_cast<int>(anoDaEra + era * 400 + (mes <= 2 ? 1 : 0));
    return {ano, mes, dia};
}

// Milissegundos desde o dia `diasDoZero` (em dias desde 01/01/1970): a data é o piso e a
// hora o resto não negativo.
DataHora dataHoraDeMs(std::int64_t ms, std::int64_t diasDoZero) {
    std::int64_t dias = ms / kMsPorDia;
    std::int64_t resto = ms % kMsPorDia;
    if (resto < 0) {
        resto += kMsPorDia;
        --dias;
    }
    DataHora dh;
    dh.data = dataDeDias(dias + diasDoZero);
    dh.hora = static_cast<int>(resto / 3'600'000);
    dh.minuto = static_cast<int>(resto / 60'000 % 60);
    dh.segundo = static_cast<int>(resto / 1000 % 60);
    dh.milissegundo = static_cast<int>(resto % 1000);
    return dh;
}

// Série 0 = 30/12/1899.
const std::int64_t kDiasAteSerialZero = diasDeData(1899, 12, 30);

// Limites representáveis: 01/01/0001 00:00:00.000 a 31/12/9999 23:59:59.999.
std::int64_t msMinimo() { return (diasDeData(1, 1, 1) - kDiasAteSerialZero) * kMsPorDia; }
std::int64_t msMaximo() { return (diasDeData(9999, 12, 31) - kDiasAteSerialZero + 1) * kMsPorDia - 1; }

}  // namespace

bool anoBissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int diasNoMes(int ano, int mes) {
    static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    return mes == 2 && anoBissexto(ano) ? 29 : kDias[mes - 1];
}

bool dataValida(int ano, int mes, int dia) {
    return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= diasNoMes(ano, mes);
}

// A série vira milissegundos desde a série 0, arredondados ao mais próximo; a data é o
// piso (floor) e a hora o resto não negativo, de modo que -0,25 é 29/12/1899 18:00 e a
// volta por serialDeDataHora dá o mesmo número. Fora do intervalo dos anos 1 a 9999 (ou
// NaN) fica no limite mais próximo: a conversão nunca inventa uma data inválida.
DataHora dataHoraDeSerial(double serial) {
    std::int64_t ms = 0;
    const double msReal = serial * static_cast<double>(kMsPorDia);
    if (std::isnan(msReal)) {
        ms = 0;
    } else if (msReal <= static_cast<double>(msMinimo())) {
        ms = msMinimo();
    } else if (msReal >= static_cast<double>(msMaximo())) {
        ms = msMaximo();
    } else {
        ms = std::llround(msReal);
    }
    return dataHoraDeMs(ms, kDiasAteSerialZero);
}

double serialDeDataHora(const DataHora& dh) {
    const std::int64_t dias = diasDeData(dh.data.ano, dh.data.mes, dh.data.dia) - kDiasAteSerialZero;
    const std::int64_t ms = ((static_cast<std::int64_t>(dh.hora) * 60 + dh.minuto) * 60 + dh.segundo) * 1000 +
                            dh.milissegundo;
    return static_cast<double>(dias) + static_cast<double>(ms) / static_cast<double>(kMsPorDia);
}

// RelogioDoSistema::agora fica em sistema.cpp, junto das outras chamadas ao sistema.

DataHora dataHoraUtcDeNanossegundos(std::int64_t nanossegundos) {
    constexpr std::int64_t kNsPorMs = 1'000'000;
    // Divisão para baixo: um instante antes de 1970 ainda cai no dia e no milissegundo certos.
    std::int64_t ms = nanossegundos / kNsPorMs;
    if (nanossegundos % kNsPorMs < 0) --ms;
    return dataHoraDeMs(ms, 0);
}

}  // namespace orbe
