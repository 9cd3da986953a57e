// A janela depois de uma execução de 100 000 linhas e 10% de falhas, com a grade rolada até o
// meio, gravada como imagem da tela inteira (num X, por exemplo sob xvfb-run), para ver o
// que o usuário vê. Uso: orbe-captura-janela DESTINO.png
// Imprime as críticas, a linha da grade no alto da vista e o tempo do clique à janela pintada.

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <cstdio>

#include "tests/app/controles.h"
#include "bench/janela_execucao_medida.h"

namespace {

using namespace orbe::bench;

constexpr int kLinhas = 100'000;
constexpr int kFalhasPorMil = 100;

// Trata eventos por um tempo, para o servidor X receber e mostrar a última pintura.
void esperarTela(int milissegundos) {
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < milissegundos) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s DESTINO.png\n", argv[0]);
        return 64;
    }
    const PesquisaGerada pesquisa =
        pesquisaComFalhas(ORBE_BENCH_DADOS, ORBE_GERAR, kLinhas, kFalhasPorMil);
    if (pesquisa.falhas < 0) {
        std::fprintf(stderr, "O gerador da pesquisa falhou.\n");
        return 1;
    }
    DialogosMedida dialogos(QString::fromStdString(pesquisa.arquivo.string()));
    orbe::RelogioDoSistema relogio;
    JanelaMedida janela(pastaProgramaSbgr(ORBE_BENCH_DADOS, ORBE_EXEMPLO), dialogos, relogio);
    QScreen* tela = QGuiApplication::primaryScreen();
    if (tela) janela.ocuparAreaDeTrabalho(tela->availableGeometry());
    janela.show();
    esperarTela(500);

    executarNaJanela(janela);
    for (const QString& caixa : dialogos.inesperadas)
        std::fprintf(stderr, "Caixa: %s\n", qPrintable(caixa));
    QScrollBar* barra = ui::grid(janela)->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    esperarTela(800);

    const QPixmap imagem = tela ? tela->grabWindow(0) : janela.grab();
    if (!imagem.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "Não foi possível gravar a imagem.\n");
        return 1;
    }
    std::printf(
        "críticas: %d; no alto da vista: linha %d da grade; do clique à janela pintada: %.3f s\n",
        janela.ierros(), ui::grid(janela)->rowAt(0) + 1,
        segundosEntre(janela.fases.clique, janela.fases.janelaPintada));
    std::fflush(stdout);  // antes dos relatórios de saída do sanitizador, que não esvaziam a saída
    return 0;
}
