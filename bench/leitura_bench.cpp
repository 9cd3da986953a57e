// Leitura de uma pasta .xlsx célula a célula, ao lado de dois pisos sobre as mesmas
// partes: só o inflate, e inflate + expat com manipuladores vazios. BM_Razoes mede os três
// lado a lado em cada iteração (a carga da máquina pesa igual nos três).

#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <time.h>

#include <memory>
#include <vector>

#include "bench/gerador_pesquisa.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "sheet/zip/zip_leitor.h"

namespace {

namespace fs = std::filesystem;
using namespace orbe::planilha;
using orbe::bench::FormaTextos;

constexpr int kColunas = 49;

// Planilhas de um milhão de linhas passam dos limites de segurança do uso normal.
LimitesZip limitesDeMedicao() {
    LimitesZip l;
    l.bytesPorParte = 8ull << 30;
    l.bytesTotal = 16ull << 30;
    return l;
}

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

double segundosCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::size_t lerTodasAsCelulas(const fs::path& arquivo, int linhas) {
    std::size_t bytes = 0;
    auto pasta = abrirXlsx(arquivo, limitesDeMedicao());
    for (int l = 1; l <= linhas + 1; ++l)
        for (int c = 1; c <= kColunas; ++c) bytes += pasta->texto(l, c).size();
    return bytes;
}

std::uint64_t inflar(const fs::path& arquivo) {
    std::vector<char> buf(256 * 1024);
    std::uint64_t total = 0;
    ArquivoZip zip(arquivo, limitesDeMedicao());
    for (const auto& parte : partesLidas(zip)) {
        LeitorParte p = zip.abrirParte(parte);
        while (std::size_t n = p.ler(buf.data(), buf.size())) total += n;
    }
    return total;
}

void XMLCALL inicioVazio(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL fimVazio(void*, const XML_Char*) {}
void XMLCALL textoVazio(void*, const XML_Char*, int) {}

bool inflarComExpat(const fs::path& arquivo) {
    struct Liberar {
        void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
    };
    std::vector<char> buf(256 * 1024);
    ArquivoZip zip(arquivo, limitesDeMedicao());
    for (const auto& parte : partesLidas(zip)) {
        std::unique_ptr<XML_ParserStruct, Liberar> xml(XML_ParserCreate(nullptr));
        XML_SetElementHandler(xml.get(), inicioVazio, fimVazio);
        XML_SetCharacterDataHandler(xml.get(), textoVazio);
        LeitorParte p = zip.abrirParte(parte);
        for (;;) {
            std::size_t n = p.ler(buf.data(), buf.size());
            if (XML_Parse(xml.get(), buf.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK) return false;
            if (n == 0) break;
        }
    }
    return true;
}

void BM_LeituraTexto(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    int linhas = static_cast<int>(estado.range(0));
    for (auto _ : estado) benchmark::DoNotOptimize(lerTodasAsCelulas(arquivo, linhas));
    estado.counters["celulas"] = static_cast<double>(static_cast<long long>(linhas + 1) * kColunas);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
}

void BM_PisoInflate(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    std::uint64_t total = 0;
    for (auto _ : estado) benchmark::DoNotOptimize(total = inflar(arquivo));
    estado.counters["bytes_xml"] = static_cast<double>(total);
}

void BM_PisoInflateExpat(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    for (auto _ : estado)
        if (!inflarComExpat(arquivo)) estado.SkipWithError("expat recusou a parte");
}

// Tempo de CPU da leitura (o tempo do benchmark) e as razões sobre os pisos medidos na
// mesma iteração.
void BM_Razoes(benchmark::State& estado) {
    fs::path arquivo = pesquisa(estado);
    int linhas = static_cast<int>(estado.range(0));
    double leitura = 0, soInflate = 0, comExpat = 0;
    for (auto _ : estado) {
        double t0 = segundosCpu();
        benchmark::DoNotOptimize(inflar(arquivo));
        double t1 = segundosCpu();
        benchmark::DoNotOptimize(inflarComExpat(arquivo));
        double t2 = segundosCpu();
        benchmark::DoNotOptimize(lerTodasAsCelulas(arquivo, linhas));
        double t3 = segundosCpu();
        soInflate += t1 - t0;
        comExpat += t2 - t1;
        leitura += t3 - t2;
        estado.SetIterationTime(t3 - t2);
    }
    estado.counters["leitura_sobre_inflate"] = leitura / soInflate;
    estado.counters["leitura_sobre_expat"] = leitura / comExpat;
}

void tamanhos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "compartilhados"});
    for (int forma : {0, 1})
        for (int linhas : {1000, 100000, 1000000}) b->Args({linhas, forma});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PisoInflate)->Apply(tamanhos)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PisoInflateExpat)->Apply(tamanhos)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LeituraTexto)->Apply(tamanhos)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Razoes)->Apply(tamanhos)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
