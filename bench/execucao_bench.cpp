// A execução inteira por orbe-validar (um processo por medição, como o usuário a roda)
// sobre pesquisas classe V de 100 000 e 1 000 000 de linhas, ao lado do piso da camada de
// planilhas: só ler todas as células da mesma pasta.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "bench/gerador_pesquisa.h"
#include "sheet/pasta_trabalho.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kColunas = 49;

// Textos embutidos: a forma que a libxlsxwriter grava e a camada de planilhas lê sem tabela.
fs::path pesquisa(const benchmark::State& estado) {
    return orbe::bench::pesquisaClasseV(ORBE_BENCH_DADOS, static_cast<int>(estado.range(0)),
                                        orbe::bench::FormaTextos::Embutidos);
}

// A pasta do programa com as listas do exemplo, uma por tamanho.
fs::path pastaPrograma(int linhas) {
    fs::path pasta = fs::path(ORBE_BENCH_DADOS) / ("programa_" + std::to_string(linhas));
    fs::create_directories(pasta);
    for (const char* lista : {"vrt.dll", "vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"})
        fs::copy_file(fs::path(ORBE_EXEMPLO) / lista, pasta / lista, fs::copy_options::overwrite_existing);
    return pasta;
}

struct Processo {
    int saida = -1;
    double picoMiB = 0;
};

Processo rodarOrbeValidar(const std::vector<std::string>& argumentos) {
    std::vector<char*> argv;
    std::string programa = ORBE_VALIDAR;
    argv.push_back(programa.data());
    std::vector<std::string> copia = argumentos;
    for (std::string& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Processo p;
    if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) == 0) {
        int estado = 0;
        rusage uso{};
        wait4(pid, &estado, 0, &uso);
        p.saida = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        p.picoMiB = static_cast<double>(uso.ru_maxrss) / 1024.0;
    }
    posix_spawn_file_actions_destroy(&acoes);
    return p;
}

void BM_ExecucaoOrbeValidar(benchmark::State& estado) {
    const int linhas = static_cast<int>(estado.range(0));
    fs::path arquivo = pesquisa(estado);
    fs::path pasta = pastaPrograma(linhas);
    Processo p;
    for (auto _ : estado) {
        p = rodarOrbeValidar({"--pasta", pasta.string(), "--mes", "03/2020", "--sobrescrever", arquivo.string()});
        if (p.saida != 0 && p.saida != 1) {
            estado.SkipWithError(("orbe-validar saiu com " + std::to_string(p.saida)).c_str());
            break;
        }
    }
    estado.counters["pico_MiB"] = p.picoMiB;
    try {
        auto criticas = orbe::lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
        estado.counters["criticas"] = criticas.size() >= 5 ? std::stod(criticas[4]) : -1;
    } catch (const std::exception&) {
        estado.counters["criticas"] = -1;
    }
    estado.counters["celulas"] = static_cast<double>(static_cast<long long>(linhas + 1) * kColunas);
}

// Piso: abrir pela camada de planilhas e ler o texto de cada célula, uma vez.
void BM_PisoLeituraPlanilha(benchmark::State& estado) {
    const int linhas = static_cast<int>(estado.range(0));
    fs::path arquivo = pesquisa(estado);
    std::size_t bytes = 0;
    for (auto _ : estado) {
        try {
            auto pasta = orbe::planilha::abrirPastaTrabalho(arquivo);
            for (int l = 1; l <= linhas + 1; ++l)
                for (int c = 1; c <= kColunas; ++c) bytes += pasta->texto(l, c).size();
        } catch (const std::exception& e) {
            estado.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void tamanhos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas"});
    for (int linhas : {100000, 1000000}) b->Args({linhas});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(BM_PisoLeituraPlanilha)->Apply(tamanhos);
BENCHMARK(BM_ExecucaoOrbeValidar)->Apply(tamanhos);

}  // namespace
