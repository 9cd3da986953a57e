// Leitura de uma pasta .xlsx célula a célula, ao lado de dois pisos sobre as mesmas
// partes: só o inflate, e inflate + expat com manipuladores vazios.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "bench/gerador_pesquisa.h"
#include "sheet/xlsx_pasta.h"
#include "sheet/zip_leitor.h"

namespace {

namespace fs = std::filesystem;
using namespace orbe::planilha;

constexpr int kColunas = 49;

// Planilhas de um milhão de linhas passam dos limites de segurança do uso normal.
LimitesZip limitesDeMedicao() {
    LimitesZip l;
    l.bytesPorParte = 8ull << 30;
    l.bytesTotal = 16ull << 30;
    return l;
}

using orbe::bench::FormaTextos;

// range(0): linhas; range(1): 0 textos embutidos (libxlsxwriter), 1 textos compartilhados.
fs::path pesquisa(const benchmark::State& estado) {
    return orbe::bench::pesquisaClasseV(ORBE_BENCH_DADOS, static_cast<int>(estado.range(0)),
                                        estado.range(1) ? FormaTextos::Compartilhados : FormaTextos::Embutidos);
}

// As partes que a leitura descompacta: a planilha e os textos compartilhados.
std::vector<std::string> partesLidas(ArquivoZip& zip) {
    std::vector<std::string> r = {"xl/worksheets/sheet1.xml"};
    if (zip.contem("xl/sharedStrings.xml")) r.push_back("xl/sharedStrings.xml");
    return r;
}

double picoMemoriaMiB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void BM_LeituraTexto(benchmark::State& estado) {
    int linhas = static_cast<int>(estado.range(0));
    fs::path arquivo = pesquisa(estado);
    std::size_t bytes = 0;
    for (auto _ : estado) {
        auto pasta = abrirXlsx(arquivo, limitesDeMedicao());
        for (int l = 1; l <= linhas + 1; ++l)
            for (int c = 1; c <= kColunas; ++c) bytes += pasta->texto(l, c).size();
        benchmark::DoNotOptimize(bytes);
    }
    estado.counters["celulas"] = static_cast<double>(static_cast<long long>(linhas + 1) * kColunas);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
}

void BM_PisoInflate(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    std::vector<char> buf(256 * 1024);
    std::uint64_t total = 0;
    for (auto _ : estado) {
        ArquivoZip zip(arquivo, limitesDeMedicao());
        for (const auto& parte : partesLidas(zip)) {
            LeitorParte p = zip.abrirParte(parte);
            while (std::size_t n = p.ler(buf.data(), buf.size())) total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    estado.counters["bytes_xml"] = static_cast<double>(total / estado.iterations());
}

void XMLCALL inicioVazio(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL fimVazio(void*, const XML_Char*) {}
void XMLCALL textoVazio(void*, const XML_Char*, int) {}

void BM_PisoInflateExpat(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    std::vector<char> buf(256 * 1024);
    struct Liberar {
        void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
    };
    for (auto _ : estado) {
        ArquivoZip zip(arquivo, limitesDeMedicao());
        for (const auto& parte : partesLidas(zip)) {
            std::unique_ptr<XML_ParserStruct, Liberar> xml(XML_ParserCreate(nullptr));
            XML_SetElementHandler(xml.get(), inicioVazio, fimVazio);
            XML_SetCharacterDataHandler(xml.get(), textoVazio);
            LeitorParte p = zip.abrirParte(parte);
            for (;;) {
                std::size_t n = p.ler(buf.data(), buf.size());
                if (XML_Parse(xml.get(), buf.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK) {
                    estado.SkipWithError("expat recusou a parte");
                    break;
                }
                if (n == 0) break;
            }
        }
    }
}

void tamanhos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "compartilhados"});
    for (int forma : {0, 1})
        for (int linhas : {1000, 100000, 1000000}) b->Args({linhas, forma});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_PisoInflate)->Apply(tamanhos);
BENCHMARK(BM_PisoInflateExpat)->Apply(tamanhos);
BENCHMARK(BM_LeituraTexto)->Apply(tamanhos);

}  // namespace

BENCHMARK_MAIN();
