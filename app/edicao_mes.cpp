#include "app/edicao_mes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// No Qt "0" é dígito opcional e "9" obrigatório (o inverso de "!99/0000;1;_").
constexpr char kMascaraQt[] = "00/9999;_";
constexpr QChar kBrancoMascara = u'_';

bool ehEnter(const QKeyEvent* evento) {
    return evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
}

}  // namespace

EdicaoMes::EdicaoMes(QWidget* pai) : QLineEdit(pai) {
    setInputMask(QString::fromLatin1(kMascaraQt));
    setMaxLength(7);
    textoAceito_ = text();
}

QString EdicaoMes::textoMes() const {
    QString texto = displayText();
    texto.replace(kBrancoMascara, u' ');
    return texto;
}

QString EdicaoMes::mensagemEntradaInvalida() {
    return QStringLiteral("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações.");
}

void EdicaoMes::focusOutEvent(QFocusEvent* evento) {
    QLineEdit::focusOutEvent(evento);
    enterApertadoAqui_ = false;
    // Trocar de janela (ou uma caixa modal aberta daqui) não é sair da edição.
    if (evento->reason() == Qt::ActiveWindowFocusReason ||
        evento->reason() == Qt::PopupFocusReason) {
        return;
    }
    if (isModified() && !hasAcceptableInput()) {
        recusarSaida();
        return;
    }
    textoAceito_ = text();
    emit saiu();
}

void EdicaoMes::recusarSaida() {
    // Depois do evento de foco em curso: a caixa modal e a volta do foco não podem correr
    // dentro da própria troca de foco.
    recusaPendente_ = true;
    QTimer::singleShot(0, this, [this] {
        recusaPendente_ = false;
        emit entradaRecusada();
        setFocus(Qt::OtherFocusReason);
    });
}

void EdicaoMes::keyPressEvent(QKeyEvent* evento) {
    if (ehEnter(evento)) enterApertadoAqui_ = true;
    if (evento->key() == Qt::Key_Escape && isModified()) {
        setText(textoAceito_);
        setModified(false);
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

void EdicaoMes::keyReleaseEvent(QKeyEvent* evento) {
    QLineEdit::keyReleaseEvent(evento);
    // A repetição automática do teclado solta a tecla várias vezes; só a soltura real vale.
    if (evento->isAutoRepeat()) return;
    if (ehEnter(evento)) {
        // O Enter que fecha uma caixa de mensagem é solto já aqui; sem esta guarda ele
        // executaria de novo e a caixa voltaria a cada Enter.
        if (!enterApertadoAqui_) return;
        enterApertadoAqui_ = false;
    }
    emit teclaSolta(evento);
}
