// A execução inteira por orbe-validar (um processo por medição, como o usuário a roda) sobre
// pesquisas classe V de 1 000, 100 000 e 1 000 000 de linhas, sem falhas e com 1% das células
// recusadas, ao lado de dois processos de referência medidos na mesma iteração sobre a mesma
// pasta: o piso (inflate + expat vazio das partes lidas) e a camada de planilhas sozinha.
// E o que a planilha marcada (--marcar) e o JSON (--json) somam à execução, com 1%, 10% e 100%
// das células recusáveis com falha (100%: 47 críticas por linha, 4,7 milhões em 100 000 linhas).
// Cada figura sai como razão sobre o piso (tempo de CPU do processo filho, usuário + sistema),
// com o pico de memória de cada processo (ru_maxrss do wait4).
// E a execução com 1, 2, 4, … núcleos (--nucleos) em tempo de relógio, ao lado dos inflates
// sozinhos (zlib e ISA-L) e do piso; e presa a dois núcleos (taskset), contra um núcleo e contra
// o orbe-validar de antes (ORBE_VALIDAR_ANTES=caminho, quando dado).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Processo {
    int saida = -1;
    double cpu = 0;   // segundos de usuário + sistema
    double real = 0;  // segundos de relógio
    double picoMiB = 0;
};

double segundos(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

double agora() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Roda o programa com a saída padrão em `saida` (ou /dev/null) e espera por ele.
Processo rodar(const std::vector<std::string>& argumentos, const char* saida = "/dev/null") {
    std::vector<std::string> copia = argumentos;
    std::vector<char*> argv;
    for (std::string& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, saida, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    Processo p;
    pid_t pid = 0;
    const double inicio = agora();
    if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) == 0) {
        int estado = 0;
        rusage uso{};
        wait4(pid, &estado, 0, &uso);
        p.real = agora() - inicio;
        p.saida = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        p.cpu = segundos(uso.ru_utime) + segundos(uso.ru_stime);
        p.picoMiB = static_cast<double>(uso.ru_maxrss) / 1024.0;
    }
    posix_spawn_file_actions_destroy(&acoes);
    return p;
}

double lerNumero(const fs::path& arquivo) {
    std::ifstream f(arquivo);
    double v = -1;
    f >> v;
    return v;
}

// A pasta gerada uma vez por tamanho e proporção de falhas, e as células com falha que o
// gerador pôs nela (as críticas esperadas).
struct Pesquisa {
    fs::path arquivo;
    double falhas = -1;
};

// porLinha: a proporção é de entrevistas com falha (1 a 3 células cada), e não de células.
Pesquisa pesquisa(int linhas, int falhasPorMil, bool porLinha = false) {
    fs::create_directories(ORBE_BENCH_DADOS);
    const std::string nome = "pesquisa_v_" + std::to_string(linhas) + (porLinha ? "_linhas_com_falha_" : "_falhas_") +
                             std::to_string(falhasPorMil);
    Pesquisa p{fs::path(ORBE_BENCH_DADOS) / (nome + ".xlsx"), -1};
    const fs::path contagem = fs::path(ORBE_BENCH_DADOS) / (nome + ".falhas");
    std::error_code ec;
    if (!fs::exists(p.arquivo, ec) || !fs::exists(contagem, ec)) {
        const fs::path temporario = p.arquivo.string() + ".gerando";
        std::vector<std::string> gerar = {ORBE_GERAR, temporario.string(), std::to_string(linhas),
                                          std::to_string(falhasPorMil)};
        if (porLinha) gerar.emplace_back("linhas");
        Processo g = rodar(gerar, contagem.c_str());
        if (g.saida != 0) return p;
        fs::rename(temporario, p.arquivo);
    }
    p.falhas = lerNumero(contagem);
    return p;
}

// A pasta do programa com as listas do exemplo, uma por pesquisa.
fs::path pastaPrograma(const fs::path& arquivo) {
    fs::path pasta = arquivo.parent_path() / ("programa_" + arquivo.stem().string());
    fs::create_directories(pasta);
    for (const char* lista : {"vrt.dll", "vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"})
        fs::copy_file(fs::path(ORBE_EXEMPLO) / lista, pasta / lista, fs::copy_options::overwrite_existing);
    return pasta;
}

double tamanhoParteMiB(const fs::path& arquivo, const char* parte) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    if (!z) return 0;
    zip_stat_t st;
    zip_stat_init(&st);
    double r = zip_stat(z, parte, 0, &st) == 0 ? static_cast<double>(st.size) / (1024.0 * 1024.0) : 0;
    zip_discard(z);
    return r;
}

double tamanhoMiB(const fs::path& arquivo) {
    std::error_code ec;
    auto n = fs::file_size(arquivo, ec);
    return ec ? 0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

// As críticas gravadas (a quinta linha do arquivo de críticas); -1 sem ela.
double criticasGravadas(const fs::path& pasta) {
    std::ifstream arquivoCriticas(pasta / "SBGR202003.vrt");
    std::string linha;
    for (int i = 0; i < 5 && std::getline(arquivoCriticas, linha); ++i) {
    }
    return linha.empty() ? -1 : std::stod(linha);
}

// range(0): linhas; range(1): células com falha por mil (0, 10, ou 1000: toda célula que uma
// regra pode recusar, 47 críticas por linha).
void BM_Execucao(benchmark::State& estado) {
    const int linhas = static_cast<int>(estado.range(0));
    const int falhasPorMil = static_cast<int>(estado.range(1));
    const Pesquisa p = pesquisa(linhas, falhasPorMil);
    if (p.falhas < 0) {
        estado.SkipWithError("o gerador da pesquisa falhou");
        return;
    }
    const fs::path pasta = pastaPrograma(p.arquivo);
    Processo piso, leitor, execucao;
    double somaPiso = 0, somaLeitor = 0, somaExecucao = 0, somaPisoReal = 0, somaExecucaoReal = 0;
    for (auto _ : estado) {
        piso = rodar({ORBE_PISO, "piso", p.arquivo.string()});
        leitor = rodar({ORBE_PISO, "leitor", p.arquivo.string()});
        execucao = rodar({ORBE_VALIDAR, "--pasta", pasta.string(), "--mes", "03/2020", "--sobrescrever",
                          p.arquivo.string()});
        if (piso.saida != 0 || leitor.saida != 0) {
            estado.SkipWithError("o piso ou a leitura sozinha falhou");
            return;
        }
        if (execucao.saida != 0 && execucao.saida != 1) {
            estado.SkipWithError(("orbe-validar saiu com " + std::to_string(execucao.saida)).c_str());
            return;
        }
        somaPiso += piso.cpu;
        somaPisoReal += piso.real;
        somaLeitor += leitor.cpu;
        somaExecucao += execucao.cpu;
        somaExecucaoReal += execucao.real;
        estado.SetIterationTime(execucao.cpu);
    }
    auto& c = estado.counters;
    c["piso_s"] = somaPiso / static_cast<double>(estado.iterations());
    c["leitor_sobre_piso"] = somaLeitor / somaPiso;
    c["execucao_sobre_piso"] = somaExecucao / somaPiso;
    c["real_sobre_piso"] = somaExecucaoReal / somaPisoReal;
    c["pico_piso_MiB"] = piso.picoMiB;
    c["pico_leitor_MiB"] = leitor.picoMiB;
    c["pico_MiB"] = execucao.picoMiB;
    // Meta de memória: 32 MiB + 2x a tabela de textos descompactada; as críticas vão para o
    // disco à medida que saem e não contam.
    c["meta_pico_MiB"] = 32 + 2 * tamanhoParteMiB(p.arquivo, "xl/sharedStrings.xml");
    c["criticas_MiB"] = tamanhoMiB(pasta / "SBGR202003.vrt");
    c["criticas"] = criticasGravadas(pasta);
    c["criticas_esperadas"] = p.falhas;
    if (c["criticas"] != p.falhas) estado.SkipWithError("as críticas não batem com as falhas geradas");
}

// Processos curtos pedem mais repetições para a razão não ser ruído da partida.
void repeticoes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "falhas_por_mil"});
    for (int falhas : {0, 10}) b->Args({1000, falhas});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
}

void grandes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "falhas_por_mil"});
    for (int linhas : {100000, 1000000})
        for (int falhas : {0, 10}) b->Args({linhas, falhas});
    b->Args({100000, 1000});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

// O que --marcar e --json custam sobre a mesma execução: os três processos na mesma iteração,
// sobre a mesma pasta. range(0): linhas; range(1): células com falha por mil. As metas são
// razões de tempo de relógio (a cópia usa outros núcleos para comprimir); as de CPU vão ao lado.
void BM_PlanilhaMarcadaEJson(benchmark::State& estado) {
    const int linhas = static_cast<int>(estado.range(0));
    const Pesquisa p = pesquisa(linhas, static_cast<int>(estado.range(1)), false);
    if (p.falhas < 0) {
        estado.SkipWithError("o gerador da pesquisa falhou");
        return;
    }
    const fs::path pasta = pastaPrograma(p.arquivo);
    const fs::path marcada = pasta / "marcada.xlsx";
    const fs::path json = pasta / "saida.json";
    const std::vector<std::string> validar = {ORBE_VALIDAR, "--pasta", pasta.string(), "--mes", "03/2020",
                                              "--sobrescrever", p.arquivo.string()};
    auto com = [&](std::vector<std::string> extras) {
        std::vector<std::string> a = validar;
        a.insert(a.end() - 1, extras.begin(), extras.end());
        return a;
    };
    Processo simples, marcar, comJson;
    double somaSimples = 0, somaMarcar = 0, somaJson = 0, somaSimplesReal = 0, somaMarcarReal = 0, somaJsonReal = 0;
    for (auto _ : estado) {
        simples = rodar(validar);
        marcar = rodar(com({"--marcar", marcada.string()}));
        comJson = rodar(com({"--json"}), json.c_str());
        for (const Processo* q : {&simples, &marcar, &comJson})
            if (q->saida != 0 && q->saida != 1) {
                estado.SkipWithError(("orbe-validar saiu com " + std::to_string(q->saida)).c_str());
                return;
            }
        somaSimples += simples.cpu;
        somaMarcar += marcar.cpu;
        somaJson += comJson.cpu;
        somaSimplesReal += simples.real;
        somaMarcarReal += marcar.real;
        somaJsonReal += comJson.real;
        estado.SetIterationTime(marcar.real);
    }
    const auto n = static_cast<double>(estado.iterations());
    auto& c = estado.counters;
    c["validar_s"] = somaSimples / n;
    c["marcar_s"] = somaMarcar / n;
    c["marcada_so_s"] = (somaMarcar - somaSimples) / n;
    c["marcar_sobre_validar"] = somaMarcar / somaSimples;
    c["marcar_real_sobre_validar"] = somaMarcarReal / somaSimplesReal;
    c["json_sobre_validar"] = somaJson / somaSimples;
    c["json_real_sobre_validar"] = somaJsonReal / somaSimplesReal;
    c["validar_real_s"] = somaSimplesReal / n;
    c["pico_marcar_a_mais_MiB"] = marcar.picoMiB - simples.picoMiB;
    c["pico_validar_MiB"] = simples.picoMiB;
    c["pico_marcar_MiB"] = marcar.picoMiB;
    c["pico_json_MiB"] = comJson.picoMiB;
    c["marcada_MiB"] = tamanhoMiB(marcada);
    c["json_MiB"] = tamanhoMiB(json);
    c["criticas"] = p.falhas;
}

void marcadas(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "celulas_com_falha_por_mil"});
    b->Args({1000, 100});
    for (int falhas : {0, 10, 100, 1000}) b->Args({100000, falhas});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

// Os pisos de uma pasta, em relógio (os inflates) e em CPU (o piso com o expat).
struct Pisos {
    double zlib = 0, isal = 0, expatReal = 0, expatCpu = 0;
    int medidas = 0;
};

// Medidos nas iterações de um núcleo e usados pelas de mais núcleos da mesma pasta.
std::map<int, Pisos>& pisosPorLinhas() {
    static std::map<int, Pisos> pisos;
    return pisos;
}

bool medirPisos(const fs::path& arquivo, Pisos& soma) {
    const Processo zlib = rodar({ORBE_PISO, "zlib", arquivo.string()});
    const Processo isal = rodar({ORBE_PISO, "isal", arquivo.string()});
    const Processo expat = rodar({ORBE_PISO, "piso", arquivo.string()});
    if (zlib.saida != 0 || isal.saida != 0 || expat.saida != 0) return false;
    soma.zlib += zlib.real;
    soma.isal += isal.real;
    soma.expatReal += expat.real;
    soma.expatCpu += expat.cpu;
    ++soma.medidas;
    return true;
}

// range(0): linhas (1% das células recusadas); range(1): núcleos. Tempo de relógio da execução
// inteira; os pisos vêm das iterações de um núcleo da mesma pasta.
void BM_Nucleos(benchmark::State& estado) {
    const int linhas = static_cast<int>(estado.range(0));
    const int nucleos = static_cast<int>(estado.range(1));
    const Pesquisa p = pesquisa(linhas, 10);
    if (p.falhas < 0) {
        estado.SkipWithError("o gerador da pesquisa falhou");
        return;
    }
    const fs::path pasta = pastaPrograma(p.arquivo);
    Pisos& pisos = pisosPorLinhas()[linhas];
    const bool medirAqui = nucleos == 1 || pisos.medidas == 0;
    if (medirAqui) pisos = {};
    double somaReal = 0, somaCpu = 0, pico = 0;
    for (auto _ : estado) {
        if (medirAqui && !medirPisos(p.arquivo, pisos)) {
            estado.SkipWithError("um dos pisos falhou");
            return;
        }
        const Processo execucao = rodar({ORBE_VALIDAR, "--pasta", pasta.string(), "--mes", "03/2020", "--sobrescrever",
                                         "--nucleos", std::to_string(nucleos), p.arquivo.string()});
        if (execucao.saida != 1) {
            estado.SkipWithError(("orbe-validar saiu com " + std::to_string(execucao.saida)).c_str());
            return;
        }
        somaReal += execucao.real;
        somaCpu += execucao.cpu;
        pico = std::max(pico, execucao.picoMiB);
        estado.SetIterationTime(execucao.real);
    }
    const auto n = static_cast<double>(estado.iterations());
    const auto m = static_cast<double>(pisos.medidas);
    auto& c = estado.counters;
    c["real_s"] = somaReal / n;
    c["cpu_s"] = somaCpu / n;
    c["zlib_s"] = pisos.zlib / m;
    c["isal_s"] = pisos.isal / m;
    c["piso_s"] = pisos.expatReal / m;
    c["real_sobre_zlib"] = (somaReal / n) / (pisos.zlib / m);
    c["cpu_sobre_piso"] = (somaCpu / n) / (pisos.expatCpu / m);
    c["pico_MiB"] = pico;
    if (criticasGravadas(pasta) != p.falhas) estado.SkipWithError("as críticas não batem com as falhas geradas");
}

// 1, 2, 4, 8, … e os núcleos da máquina.
void nucleos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas", "nucleos"});
    const int maquina = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<int> contagens;
    for (int n = 1; n < maquina; n *= 2) contagens.push_back(n);
    contagens.push_back(maquina);
    for (int linhas : {100000, 1000000})
        for (int n : contagens) b->Args({linhas, n});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

// Presa a dois núcleos (taskset -c 0,1): os núcleos de sempre (sem --nucleos), um núcleo e, com
// ORBE_VALIDAR_ANTES, o orbe-validar de antes, alternados na mesma iteração. range(0): linhas
// (1% das células recusadas).
void BM_DoisNucleos(benchmark::State& estado) {
    const Pesquisa p = pesquisa(static_cast<int>(estado.range(0)), 10);
    if (p.falhas < 0) {
        estado.SkipWithError("o gerador da pesquisa falhou");
        return;
    }
    const fs::path pasta = pastaPrograma(p.arquivo);
    const char* antes = std::getenv("ORBE_VALIDAR_ANTES");
    const auto presa = [&](const char* programa, std::vector<std::string> extras) {
        std::vector<std::string> a = {"/usr/bin/taskset", "-c", "0,1", programa, "--pasta", pasta.string(), "--mes",
                                      "03/2020", "--sobrescrever"};
        a.insert(a.end(), extras.begin(), extras.end());
        a.push_back(p.arquivo.string());
        return rodar(a);
    };
    double padraoReal = 0, padraoCpu = 0, umReal = 0, umCpu = 0, antesReal = 0, antesCpu = 0;
    for (auto _ : estado) {
        const Processo padrao = presa(ORBE_VALIDAR, {});
        const Processo um = presa(ORBE_VALIDAR, {"--nucleos", "1"});
        Processo anterior;
        if (antes) anterior = presa(antes, {});
        if (padrao.saida != 1 || um.saida != 1 || (antes && anterior.saida != 1)) {
            estado.SkipWithError("um dos orbe-validar não saiu com críticas (1)");
            return;
        }
        padraoReal += padrao.real;
        padraoCpu += padrao.cpu;
        umReal += um.real;
        umCpu += um.cpu;
        antesReal += anterior.real;
        antesCpu += anterior.cpu;
        estado.SetIterationTime(padrao.real);
    }
    const auto n = static_cast<double>(estado.iterations());
    auto& c = estado.counters;
    c["padrao_real_s"] = padraoReal / n;
    c["padrao_cpu_s"] = padraoCpu / n;
    c["um_real_s"] = umReal / n;
    c["um_cpu_s"] = umCpu / n;
    c["padrao_sobre_um"] = padraoReal / umReal;
    if (antes) {
        c["antes_real_s"] = antesReal / n;
        c["antes_cpu_s"] = antesCpu / n;
        c["padrao_sobre_antes"] = padraoReal / antesReal;
        c["um_sobre_antes"] = umReal / antesReal;
    }
}

void doisNucleos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"linhas"});
    for (int linhas : {100000, 1000000}) b->Args({linhas});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

BENCHMARK(BM_Execucao)->Apply(repeticoes);
BENCHMARK(BM_Execucao)->Apply(grandes);
BENCHMARK(BM_PlanilhaMarcadaEJson)->Apply(marcadas);
BENCHMARK(BM_Nucleos)->Apply(nucleos);
BENCHMARK(BM_DoisNucleos)->Apply(doisNucleos);

}  // namespace
