// Início do programa: a aplicação, a janela principal frmValidacao e o laço de mensagens
// até a janela fechar.

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/dialogos.h"
#include "app/edicao_mes.h"
#include "app/numeros_com_ponto.h"
#include "app/opcoes_janela.h"
#include "app/traducao_qt.h"
#include "app/uValidacaoHVL.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/marca_programa.h"
#include "base/pasta_programa.h"
#include "base/sistema.h"

namespace {

OpcoesJanela lerOpcoes(const QApplication& aplicacao) {
    QCommandLineParser leitor;
    prepararLeitor(leitor);
    leitor.process(aplicacao);
    return opcoesLidas(leitor);
}

// A pasta do programa; uma pasta dada que não existe encerra com mensagem, antes da janela.
orbe::PastaDoPrograma pastaDeTrabalhoDoPrograma(const std::optional<std::filesystem::path>& dada) {
    orbe::PastaDoPrograma escolhida = orbe::escolherPastaDoPrograma(dada);
    orbe::conferirPastaDoPrograma(escolhida.pasta);
    return escolhida;
}

// Depois de a janela aparecer: executa com os campos dados, grava a imagem e encerra.
// Devolve onde fica o código de saída, já definido quando a captura terminou.
std::shared_ptr<std::optional<int>> agendarCaptura(TfrmValidacao& janela, const OpcoesJanela& opcoes) {
    auto saida = std::make_shared<std::optional<int>>();
    QTimer::singleShot(500, &janela, [&janela, opcoes, saida] {
        if (!opcoes.planilha.isEmpty()) janela.escolherPlanilha(opcoes.planilha);
        if (!opcoes.mes.isEmpty()) {
            janela.definirMes(opcoes.mes);
            janela.btnExecutarClick(nullptr);
        }
        QTimer::singleShot(300, &janela, [&janela, opcoes, saida] {
            const bool gravou = janela.grab().save(opcoes.captura);
            if (!gravou) std::fprintf(stderr, "Não foi possível gravar a imagem.\n");
            *saida = gravou ? 0 : 1;
            QApplication::exit(**saida);
        });
    });
    return saida;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Enquanto a janela vive, o instalador sabe que ela está aberta e não instala por cima.
    const orbe::sistema::MarcaProgramaAberto marcaAberta;
    QApplication aplicacao(argc, argv);
    numerosComPontoNoPrograma();
    // Antes de qualquer caixa: os textos prontos do Qt em português durante todo o programa.
    const std::unique_ptr<QTranslator> traducaoQt = instalarTraducaoQt(pastasTraducaoQt());
    const OpcoesJanela opcoes = lerOpcoes(aplicacao);

    DialogosQt dialogos;
    orbe::PastaDoPrograma pasta;
    try {
        pasta = pastaDeTrabalhoDoPrograma(opcoes.pasta);
    } catch (const std::exception& e) {
        dialogos.erro(nullptr, QString::fromUtf8(orbe::mensagemDaExcecao(e)));
        return 1;
    }
    orbe::RelogioDoSistema relogio;
    // A janela principal é de primeiro nível: tem o seu próprio botão na barra de tarefas.
    AmbienteJanela ambiente{pasta.pasta, dialogos, relogio};
    ambiente.avisosPasta = orbe::avisosPastaDoPrograma(pasta);
    TfrmValidacao frmValidacao(std::move(ambiente));
    if (QScreen* tela = QGuiApplication::primaryScreen())
        frmValidacao.ocuparAreaDeTrabalho(tela->availableGeometry());
    // A planilha dada na linha de comando (ou solta no ícone do programa) já vem escolhida.
    if (!opcoes.planilha.isEmpty()) frmValidacao.escolherPlanilha(opcoes.planilha);
    std::shared_ptr<std::optional<int>> captura;
    if (!opcoes.captura.isEmpty()) captura = agendarCaptura(frmValidacao, opcoes);
    frmValidacao.show();
    // A pergunta do código na primeira vez roda o seu próprio laço, onde a captura pode acabar.
    if (captura && *captura) return **captura;
    return aplicacao.exec();
}
