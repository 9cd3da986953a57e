// A janela com uma execução de 100 000 linhas e 10% das células recusadas (~490 000 críticas),
// ou com toda célula que uma regra recusa recusada (4,7 milhões de críticas):
// a passada pela planilha, o laço das linhas, do fim do laço ao relatório gravado (arquivo de
// críticas, leitura de volta na grade, recarga do modelo, relatório) e daí à janela pintada,
// e depois rolar até o fim com pintura. Tempos de relógio, uma execução por iteração; o pico de
// memória é o da execução (VmHWM recomeçado antes de cada uma).

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/app/controles.h"
#include "bench/janela_execucao_medida.h"
#include "results/grade_resultados.h"

namespace {

namespace fs = std::filesystem;
using namespace orbe::bench;

constexpr int kLinhas = 100'000;

// Soma as fases de cada iteração para a média nos contadores.
struct SomaFases {
    double preparo = 0, passada = 0, laco = 0, fechamento = 0, gravacao = 0, leituraGrade = 0,
           modelo = 0, relatorio = 0, fimLacoAoRelatorio = 0, pinturaJanela = 0, rolagem = 0,
           total = 0;
    // O maior pico visto até cada ponto, entre as iterações.
    double picoPassada = 0, picoLaco = 0, picoGravacao = 0, picoGrade = 0, picoRelatorio = 0,
           pico = 0;

    void somar(const FasesExecucao& f, double rolagemFim) {
        preparo += segundosEntre(f.clique, f.leitura);
        passada += segundosEntre(f.leitura, f.laco);
        laco += segundosEntre(f.laco, f.fimLaco);
        fechamento += segundosEntre(f.fimLaco, f.pastaFechada);
        gravacao += segundosEntre(f.pastaFechada, f.criticasGravadas);
        leituraGrade += segundosEntre(f.criticasGravadas, f.gradeLida);
        modelo += segundosEntre(f.gradeLida, f.modeloRecarregado);
        relatorio += segundosEntre(f.modeloRecarregado, f.relatorioGravado);
        fimLacoAoRelatorio += segundosEntre(f.fimLaco, f.relatorioGravado);
        pinturaJanela += segundosEntre(f.fimClique, f.janelaPintada);
        rolagem += rolagemFim;
        total += segundosEntre(f.clique, f.janelaPintada);
        picoPassada = std::max(picoPassada, f.laco->picoMiB);
        picoLaco = std::max(picoLaco, f.fimLaco->picoMiB);
        picoGravacao = std::max(picoGravacao, f.criticasGravadas->picoMiB);
        picoGrade = std::max(picoGrade, f.modeloRecarregado->picoMiB);
        picoRelatorio = std::max(picoRelatorio, f.relatorioGravado->picoMiB);
        pico = std::max(pico, f.janelaPintada->picoMiB);
    }

    void publicar(benchmark::State& estado) const {
        const double n = static_cast<double>(estado.iterations());
        auto& c = estado.counters;
        c["preparo_s"] = preparo / n;
        c["passada_s"] = passada / n;
        c["laco_s"] = laco / n;
        c["fechar_pasta_s"] = fechamento / n;
        c["gravar_criticas_s"] = gravacao / n;
        c["ler_grade_s"] = leituraGrade / n;
        c["recarregar_modelo_s"] = modelo / n;
        c["relatorio_s"] = relatorio / n;
        c["fim_laco_a_relatorio_s"] = fimLacoAoRelatorio / n;
        c["pintar_janela_s"] = pinturaJanela / n;
        c["rolar_fim_s"] = rolagem / n;
        c["total_s"] = total / n;
        c["pico_ate_passada_MiB"] = picoPassada;
        c["pico_ate_laco_MiB"] = picoLaco;
        c["pico_ate_gravacao_MiB"] = picoGravacao;
        c["pico_ate_grade_MiB"] = picoGrade;
        c["pico_ate_relatorio_MiB"] = picoRelatorio;
        c["pico_MiB"] = pico;
    }
};

// Rola a grade até a última crítica e a pinta; segundos, ou -1 se nada foi pintado.
double rolarAteOFim(JanelaMedida& janela, const ContadorPinturas& pinturas) {
    const int antes = pinturas.pinturas();
    const Marca inicio = marcarAgora();
    ui::grid(janela)->scrollToBottom();
    ui::grid(janela)->viewport()->repaint();
    QApplication::processEvents();
    const double segundos = segundosEntre(inicio, marcarAgora());
    return pinturas.pinturas() > antes ? segundos : -1;
}

// Uma execução, conferida: todas as fases, nenhuma caixa inesperada, as críticas do gerador
// no arquivo e na grade, a grade pintada depois da execução. Vazio quando tudo confere.
std::string conferir(const JanelaMedida& janela, const DialogosMedida& dialogos,
                     int confirmacoesAntes, const fs::path& pasta, long falhas, int pinturasAntes,
                     const ContadorPinturas& pinturas) {
    if (!dialogos.inesperadas.empty())
        return "caixa inesperada: " + dialogos.inesperadas.front().toStdString();
    if (dialogos.confirmacoes != confirmacoesAntes + 1)
        return "a sobrescrita do arquivo de críticas não foi confirmada";
    if (!janela.fases.completa()) return "uma fase da execução não foi vista";
    if (criticasGravadas(pasta) != falhas || janela.ierros() != falhas)
        return "as críticas não batem com as falhas geradas";
    if (ui::grid(janela)->model()->rowCount() != falhas) return "a grade não tem uma linha por crítica";
    if (janela.abertos.size() != 1) return "o relatório não foi aberto uma vez";
    if (pinturas.pinturas() == pinturasAntes) return "a grade não foi pintada depois da execução";
    return {};
}

// range(0): 1 numa janela nova a cada execução (a grade começa vazia); 0 na mesma janela,
// que a cada execução esvazia as críticas da anterior. range(1): células com falha por mil
// (100, ou 1000: toda célula que uma regra pode recusar).
void BM_ExecucaoNaJanela(benchmark::State& estado) {
    const bool janelaNova = estado.range(0) == 1;
    const int falhasPorMil = static_cast<int>(estado.range(1));
    const PesquisaGerada pesquisa = pesquisaComFalhas(ORBE_BENCH_DADOS, ORBE_GERAR, kLinhas, falhasPorMil);
    if (pesquisa.falhas < 0) {
        estado.SkipWithError("o gerador da pesquisa falhou");
        return;
    }
    const fs::path pasta = pastaProgramaSbgr(ORBE_BENCH_DADOS, ORBE_EXEMPLO);
    DialogosMedida dialogos(QString::fromStdString(pesquisa.arquivo.string()));
    orbe::RelogioDoSistema relogio;

    std::unique_ptr<JanelaMedida> janela;
    ContadorPinturas* pinturas = nullptr;  // do viewport da grade, que o apaga
    auto abrirJanela = [&] {
        janela = std::make_unique<JanelaMedida>(pasta, dialogos, relogio);
        janela->resize(1280, 760);
        janela->show();
        QApplication::processEvents();
        pinturas = new ContadorPinturas(ui::grid(*janela)->viewport());
    };
    abrirJanela();
    if (!janelaNova) executarNaJanela(*janela);  // a grade já cheia antes da primeira medida

    SomaFases soma;
    double memoriaAntes = 0;
    for (auto _ : estado) {
        if (janelaNova && memoriaAntes != 0) abrirJanela();
        janela->abertos.clear();
        QApplication::processEvents();
        zerarPicoMemoria();
        if (memoriaAntes == 0) memoriaAntes = memoriaAtualMiB();
        const int pinturasAntes = pinturas->pinturas();
        const int confirmacoesAntes = dialogos.confirmacoes;

        executarNaJanela(*janela);

        const std::string erro = conferir(*janela, dialogos, confirmacoesAntes, pasta,
                                          pesquisa.falhas, pinturasAntes, *pinturas);
        if (!erro.empty()) {
            estado.SkipWithError(erro.c_str());
            break;
        }
        const double rolagem = rolarAteOFim(*janela, *pinturas);
        if (rolagem < 0) {
            estado.SkipWithError("rolar até o fim não pintou a grade");
            break;
        }
        soma.somar(janela->fases, rolagem);
        estado.SetIterationTime(segundosEntre(janela->fases.clique, janela->fases.janelaPintada));
    }
    if (estado.error_occurred()) return;
    soma.publicar(estado);
    estado.counters["criticas"] = static_cast<double>(pesquisa.falhas);
    estado.counters["memoria_antes_1a_MiB"] = memoriaAntes;
    estado.counters["memoria_depois_MiB"] = memoriaAtualMiB();
}
BENCHMARK(BM_ExecucaoNaJanela)
    ->ArgNames({"janela_nova", "falhas_por_mil"})
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
