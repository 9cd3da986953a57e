#include "dialogos_roteiro.h"

#include <algorithm>

namespace {

template <class T>
T tirar(std::deque<T>& fila, T seVazia) {
    if (fila.empty()) return seVazia;
    T primeiro = fila.front();
    fila.pop_front();
    return primeiro;
}

}  // namespace

void DialogosRoteiro::informacao(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Informacao, texto, {}});
}

bool DialogosRoteiro::confirmacao(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Confirmacao, texto, {}});
    return tirar(respostasConfirmacao, false);
}

void DialogosRoteiro::simples(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Simples, texto, {}});
}

void DialogosRoteiro::erro(QWidget*, const QString& texto) {
    mostradas.push_back({CaixaMostrada::Tipo::Erro, texto, {}});
}

std::optional<QString> DialogosRoteiro::perguntarTexto(QWidget*, const QString& titulo,
                                                       const QString& rotulo,
                                                       const QString& padrao) {
    mostradas.push_back({CaixaMostrada::Tipo::Pergunta, rotulo, titulo});
    padroesPergunta.push_back(padrao);
    return tirar(respostasPergunta, std::optional<QString>());
}

std::optional<QString> DialogosRoteiro::escolherArquivo(QWidget*) {
    mostradas.push_back({CaixaMostrada::Tipo::Arquivo, {}, {}});
    return tirar(arquivosEscolhidos, std::optional<QString>());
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
