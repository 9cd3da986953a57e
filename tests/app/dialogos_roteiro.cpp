#include "dialogos_roteiro.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace {

bool tirarConfirmacao(std::deque<bool>& fila) {
    if (fila.empty()) return false;
    const bool primeiro = fila.front();
    fila.pop_front();
    return primeiro;
}

std::optional<QString> tirarTexto(std::deque<std::optional<QString>>& fila) {
    if (fila.empty() || !fila.front()) {
        if (!fila.empty()) fila.pop_front();
        return std::nullopt;
    }
    QString primeiro = std::move(*fila.front());
    fila.pop_front();
    return primeiro;
}

}  // namespace

void DialogosRoteiro::informacao(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Informacao, texto, {}});
}

bool DialogosRoteiro::confirmacao(QWidget*, const QString& texto, bool okPadrao) {
    mostradas.push_back({CaixaMostrada::Tipo::Confirmacao, texto, {}, QApplication::overrideCursor() != nullptr, okPadrao});
    return tirarConfirmacao(respostasConfirmacao);
}

void DialogosRoteiro::simples(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Simples, texto, {}});
}

void DialogosRoteiro::erro(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Erro, texto, {}, QApplication::overrideCursor() != nullptr});
}

std::optional<QString> DialogosRoteiro::perguntarTexto(QWidget*, const QString& titulo,
                                                       const QString& rotulo,
                                                       const QString& padrao) {
    mostradas.push_back({CaixaMostrada::Tipo::Pergunta, rotulo, titulo});
    padroesPergunta.push_back(padrao);
    return tirarTexto(respostasPergunta);
}

std::optional<QString> DialogosRoteiro::escolherArquivo(QWidget*, const QString& pastaInicial) {
    mostradas.push_back({CaixaMostrada::Tipo::Arquivo, {}, {}});
    pastasIniciais.push_back(pastaInicial);
    return tirarTexto(arquivosEscolhidos);
}

int DialogosRoteiro::quantas(CaixaMostrada::Tipo tipo) const {
    return static_cast<int>(std::count_if(mostradas.begin(), mostradas.end(),
                                          [tipo](const CaixaMostrada& c) { return c.tipo == tipo; }));
}

std::vector<QString> DialogosRoteiro::textos(CaixaMostrada::Tipo tipo) const {
    std::vector<QString> saida;
    for (const CaixaMostrada& c : mostradas)
        if (c.tipo == tipo) saida.push_back(c.texto);
    return saida;
}
