// Leituras que as regras fazem em toda célula de uma execução de um milhão de linhas.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/regional.h"
#include "base/texto_util.h"

namespace {

const std::vector<std::string_view>& amostras() {
    static const std::vector<std::string_view> textos = {
        "7", " 10", "3 ", "-1", "$FF", "x", "15/03/2020", "5/3/20", "nd", "10:30", "9:05", "25:00", "0,5",
        "  SBXX  ", "Jo\xE3o da Silva",
    };
    return textos;
}

void lerInteiro(benchmark::State& estado) {
    for (auto _ : estado) {
        for (auto t : amostras()) benchmark::DoNotOptimize(orbe::regional::lerInteiro(t));
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(amostras().size()));
}
BENCHMARK(lerInteiro);

void lerData(benchmark::State& estado) {
    for (auto _ : estado) {
        for (auto t : amostras()) benchmark::DoNotOptimize(orbe::regional::lerData(t, 2020));
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(amostras().size()));
}
BENCHMARK(lerData);

void lerHoraENumero(benchmark::State& estado) {
    for (auto _ : estado) {
        for (auto t : amostras()) {
            benchmark::DoNotOptimize(orbe::regional::lerNumero(t.substr(0, 6)));
            benchmark::DoNotOptimize(orbe::regional::lerHora(t.substr(0, 5)));
        }
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(amostras().size()));
}
BENCHMARK(lerHoraENumero);

void aparar(benchmark::State& estado) {
    for (auto _ : estado) {
        for (auto t : amostras()) benchmark::DoNotOptimize(orbe::aparar(t));
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(amostras().size()));
}
BENCHMARK(aparar);

void win1252DeUtf8(benchmark::State& estado) {
    const std::string celula = "Jo\xC3\xA3o da Concei\xC3\xA7\xC3\xA3o - S\xC3\xA3o Paulo/SP";
    for (auto _ : estado) benchmark::DoNotOptimize(orbe::win1252DeUtf8(celula));
    estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(celula.size()));
}
BENCHMARK(win1252DeUtf8);

}  // namespace
