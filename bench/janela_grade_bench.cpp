// A grade de resultados na janela com 500 000 críticas: recarregar o modelo depois da
// execução, rolar até o fim e pintar a parte visível. Sem itens por célula, o custo não
// deve crescer com o número de linhas.
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/controles.h"
#include "app/dialogos.h"
#include "app/uValidacaoHVL.h"
#include "base/data_hora.h"

namespace {

void encherGrade(orbe::GradeResultados& grade, int criticas) {
    grade.definirQuantidadeLinhas(criticas + 1);
    grade.definirCelula(0, 6, "An\xE1lise");
    for (int r = 1; r <= criticas; ++r) {
        grade.definirCelula(r, 0, std::to_string(r));
        grade.definirCelula(r, 1, "15/03/2020");
        grade.definirCelula(r, 5, "GENERO");
        grade.definirCelula(r, 6, "Valor [X] n\xE3o esperado para sexo.");
    }
}

// Pasta do programa com vrt.dll, para a janela não perguntar nada ao aparecer.
std::filesystem::path pastaComCodigo() {
    const auto pasta = std::filesystem::temp_directory_path() / "orbe-bench-janela";
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / "vrt.dll", std::ios::binary) << "SBXX\r\n";
    return pasta;
}

struct JanelaBench {
    DialogosQt dialogos;
    orbe::RelogioDoSistema relogio;
    TfrmValidacao janela{AmbienteJanela{pastaComCodigo(), dialogos, relogio}};
    explicit JanelaBench(int criticas) {
        encherGrade(janela.grade(), criticas);
        janela.resize(1280, 760);
        janela.show();
        janela.gradeVisivel(true);
    }
};

void BM_RecarregarGrade(benchmark::State& estado) {
    JanelaBench b(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        b.janela.gradeAlterada();
        QApplication::processEvents();  // o relayout do cabeçalho e da barra vem adiado
        benchmark::DoNotOptimize(ui::grid(b.janela)->model()->rowCount());
    }
}
BENCHMARK(BM_RecarregarGrade)->Arg(1000)->Arg(500'000)->Unit(benchmark::kMillisecond);

void BM_RolarEPintar(benchmark::State& estado) {
    JanelaBench b(static_cast<int>(estado.range(0)));
    b.janela.gradeAlterada();
    QScrollBar* barra = ui::grid(b.janela)->verticalScrollBar();
    int passo = 0;
    for (auto _ : estado) {
        barra->setValue((passo++ * 7919) % (barra->maximum() + 1));
        QImage imagem = ui::grid(b.janela)->grab().toImage();
        benchmark::DoNotOptimize(imagem.constBits());
    }
}
BENCHMARK(BM_RolarEPintar)->Arg(1000)->Arg(500'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
