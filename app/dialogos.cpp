#include "app/dialogos.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>

namespace {

// Título comum das caixas de mensagem do programa.
QString tituloCaixas() { return QStringLiteral("ORBE"); }

}  // namespace

void DialogosQt::informacao(QWidget* pai, const QString& texto) {
    QMessageBox::information(pai, tituloCaixas(), texto, QMessageBox::Ok);
}

bool DialogosQt::confirmacao(QWidget* pai, const QString& texto, bool okPadrao) {
    // Fechar a caixa vale como Cancelar.
    return QMessageBox::question(pai, tituloCaixas(), texto,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 okPadrao ? QMessageBox::Ok : QMessageBox::Cancel) == QMessageBox::Ok;
}

void DialogosQt::simples(QWidget* pai, const QString& texto) {
    QMessageBox caixa(QMessageBox::NoIcon, tituloCaixas(), texto, QMessageBox::Ok, pai);
    caixa.exec();
}

void DialogosQt::erro(QWidget* pai, const QString& texto) {
    QMessageBox::critical(pai, tituloCaixas(), texto, QMessageBox::Ok);
}

std::optional<QString> DialogosQt::perguntarTexto(QWidget* pai, const QString& titulo,
                                                  const QString& rotulo,
                                                  const QString& padrao) {
    QInputDialog caixa(pai);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setTextValue(padrao);
    // Larga o bastante para o título inteiro na moldura (a do sistema corta o que não cabe).
    caixa.setMinimumWidth(std::max(320, QFontMetrics(caixa.font()).horizontalAdvance(titulo) + 160));
    if (caixa.exec() != QDialog::Accepted) return std::nullopt;
    return caixa.textValue();
}

QString filtrosAbrir() {
    return QStringLiteral("Planilhas (*.xlsx *.xlsm *.xls *.ods);;Todos os arquivos (*)");
}

std::optional<QString> DialogosQt::escolherArquivo(QWidget* pai, const QString& pastaInicial) {
    QString escolhido = QFileDialog::getOpenFileName(pai, QString(), pastaInicial, filtrosAbrir());
    if (escolhido.isEmpty()) return std::nullopt;
    return escolhido;
}
