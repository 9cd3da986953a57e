// Pasta .ods da classe V lida como a validação lê, a sua cópia CSV, e o escritor de CSV
// sozinho com um milhão de linhas. O pico de memória vai como contador: não deve crescer
// com as linhas.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sheet/comum/csv_escrita.h"
#include "sheet/ods/ods_pasta.h"

namespace {

namespace fs = std::filesystem;
using namespace orbe::planilha;

constexpr int kColunas = 49;

double picoMemoriaMiB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

LimitesZip limitesDeMedicao() {
    LimitesZip l;
    l.bytesPorParte = 8ull << 30;
    l.bytesTotal = 16ull << 30;
    return l;
}

// Uma linha de entrevista como o LibreOffice grava: notas repetidas, textos, data e hora.
std::string linhaEntrevista(int linha) {
    std::string r = "<table:table-row>";
    r += R"(<table:table-cell table:number-columns-repeated="20" office:value-type="float" office:value="4"/>)";
    for (int c = 21; c <= 31; ++c)
        r += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string((linha + c) % 6) + "\"/>";
    r += R"(<table:table-cell office:value-type="string"><text:p>SBGR</text:p></table:table-cell>)";
    r += R"(<table:table-cell table:number-columns-repeated="2" office:value-type="date" office:date-value="2020-03-02"/>)";
    r += R"(<table:table-cell office:value-type="time" office:time-value="PT10H30M00S"/>)";
    for (int c = 36; c <= kColunas; ++c)
        r += "<table:table-cell office:value-type=\"string\"><text:p>texto " + std::to_string(c) +
             ", \"x\"</text:p></table:table-cell>";
    return r + "<table:table-cell table:number-columns-repeated=\"16335\"/></table:table-row>";
}

fs::path pesquisaOds(int linhas) {
    fs::path pasta = ORBE_BENCH_DADOS;
    fs::create_directories(pasta);
    fs::path arquivo = pasta / ("pesquisa_" + std::to_string(linhas) + ".ods");
    if (fs::exists(arquivo)) return arquivo;
    // O content.xml vai para um arquivo, para o gerador não pesar no pico de memória.
    fs::path xml = arquivo.string() + ".content.xml";
    {
        std::ofstream saida(xml, std::ios::binary);
        saida << R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
                 R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                 R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                 R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
                 R"(<table:table table:name="Pesquisa"><table:table-row>)";
        for (int c = 1; c <= kColunas; ++c)
            saida << "<table:table-cell office:value-type=\"string\"><text:p>coluna_" << c
                  << "</text:p></table:table-cell>";
        saida << "</table:table-row>";
        for (int l = 2; l <= linhas + 1; ++l) saida << linhaEntrevista(l);
        saida << R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
              << "</table:table></office:spreadsheet></office:body></office:document-content>";
    }
    const std::string tipo = "application/vnd.oasis.opendocument.spreadsheet";
    fs::path temporario = arquivo.string() + ".tmp";
    int erro = 0;
    zip_t* z = zip_open(temporario.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("zip_open");
    zip_file_add(z, "mimetype", zip_source_buffer(z, tipo.data(), tipo.size(), 0), 0);
    zip_file_add(z, "content.xml", zip_source_file(z, xml.c_str(), 0, -1), 0);
    if (zip_close(z) < 0) throw std::runtime_error("zip_close");
    fs::remove(xml);
    fs::rename(temporario, arquivo);
    return arquivo;
}

void BM_LeituraOdsComoAValidacao(benchmark::State& estado) {
    int linhas = static_cast<int>(estado.range(0));
    fs::path arquivo = pesquisaOds(linhas);
    std::size_t bytes = 0;
    for (auto _ : estado) {
        auto pasta = abrirOds(arquivo, limitesDeMedicao());
        for (int l = 1; l <= linhas + 1; ++l)
            for (int c = 1; c <= kColunas; ++c) {
                bytes += pasta->texto(l, 49).size();
                bytes += pasta->texto(l, c).size();
            }
        benchmark::DoNotOptimize(bytes);
    }
    estado.SetItemsProcessed(estado.iterations() * linhas * kColunas);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
}
BENCHMARK(BM_LeituraOdsComoAValidacao)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CopiaCsvDoOds(benchmark::State& estado) {
    int linhas = static_cast<int>(estado.range(0));
    fs::path arquivo = pesquisaOds(linhas);
    fs::path destino = fs::path(ORBE_BENCH_DADOS) / "copia.csv";
    for (auto _ : estado) {
        auto pasta = abrirOds(arquivo, limitesDeMedicao());
        pasta->salvarCsv(1, destino);
    }
    estado.SetItemsProcessed(estado.iterations() * linhas * kColunas);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
}
BENCHMARK(BM_CopiaCsvDoOds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EscritorCsvUmMilhaoDeLinhas(benchmark::State& estado) {
    fs::create_directories(ORBE_BENCH_DADOS);
    fs::path destino = fs::path(ORBE_BENCH_DADOS) / "milhao.csv";
    const std::string textos[] = {"4", "SBGR", "02/03/2020", "texto, com \"aspas\""};
    for (auto _ : estado) {
        EscritorCsv escritor(destino);
        for (int l = 1; l <= 1000000; ++l)
            for (int c = 1; c <= kColunas; ++c) escritor.celula(l, c, textos[(l + c) % 4]);
        escritor.concluir();
    }
    estado.SetItemsProcessed(estado.iterations() * 1000000LL * kColunas);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
}
BENCHMARK(BM_EscritorCsvUmMilhaoDeLinhas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
