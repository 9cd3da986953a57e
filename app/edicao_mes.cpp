#include "app/edicao_mes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// No Qt "0" é dígito opcional e "9" obrigatório (o inverso de "!99/0000;1;_").
constexpr char kMascaraQt[] = "00/9999;_";
constexpr QChar kBrancoMascara = u'_';
constexpr int kPosicaoBarra = 2;

bool ehEnter(const QKeyEvent* evento) {
    return evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
}

}  // namespace

EdicaoMes::EdicaoMes(QWidget* pai) : QLineEdit(pai) {
    setInputMask(QString::fromLatin1(kMascaraQt));
    setMaxLength(7);
    textoAceito_ = displayText();
}

QString EdicaoMes::textoMes() const {
    QString texto = displayText();
    texto.replace(kBrancoMascara, u' ');
    return texto;
}

orbe::MesReferencia EdicaoMes::mesReferencia() const {
    // A máscara só deixa algarismos, brancos e a barra: o Latin-1 é o windows-1252 deles.
    return orbe::MesReferencia(textoMes().toLatin1().toStdString());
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
    // Com os brancos da máscara: text() os tira, e " 3/2020" voltaria como "3 /2020".
    textoAceito_ = displayText();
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
    const int antes = cursorPosition();
    QLineEdit::keyPressEvent(evento);
    // O "!" da máscara: a barra digitada antes de encher o mês (o Qt já pula para depois
    // dela) deixa os dígitos do mês à direita, com o branco na frente: "3/" dá " 3/".
    if (evento->text() == QStringLiteral("/") && antes < kPosicaoBarra && cursorPosition() > kPosicaoBarra)
        alinharMesADireita();
}

void EdicaoMes::alinharMesADireita() {
    const QString texto = displayText();
    QString mes = texto.left(kPosicaoBarra);
    mes.remove(kBrancoMascara);
    if (mes.isEmpty() || mes.size() == kPosicaoBarra) return;
    const int cursor = cursorPosition();
    // O branco da máscara, não o espaço: o Qt empurraria o dígito de volta para a esquerda.
    setText(QString(kPosicaoBarra - mes.size(), kBrancoMascara) + mes + texto.mid(kPosicaoBarra));
    setCursorPosition(cursor);
    setModified(true);  // o setText esquece a alteração, e a saída com o ano incompleto a consulta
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
