/*
 * Converts text between the core's byte strings and QString, fits labels to their text and turns
 * exceptions into messages. Windows-1252 text passes through UTF-8 in both directions.
 */
#include "app/comum_janela.h"

#include <QLabel>
#include <QVariant>
#include <algorithm>
#include <exception>

#include "base/codigo_pagina.h"
#include "base/erro.h"

namespace janela {

namespace {
const char kLarguraDesenhada[] = "larguraDesenhada";
}  // namespace

QString deWin1252(std::string_view texto) { return deUtf8(orbe::utf8DeWin1252(texto)); }

std::string paraWin1252(const QString& texto) { return orbe::win1252DeUtf8(texto.toStdString()); }

QString deUtf8(std::string_view texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// The first call stores the label's current width as its minimum, so it must come before anything
// else resizes the label. Drawn at 100, a label grows to 130 for a long text and returns to 100
// for a short one.
void ajustarAoTexto(QLabel* rotulo) {
    const QVariant desenhada = rotulo->property(kLarguraDesenhada);
    if (!desenhada.isValid()) rotulo->setProperty(kLarguraDesenhada, rotulo->width());
    rotulo->resize(std::max(rotulo->property(kLarguraDesenhada).toInt(), rotulo->sizeHint().width()),
                   rotulo->height());
}

void definirTexto(QLabel* rotulo, const QString& texto) {
    rotulo->setText(texto);
    ajustarAoTexto(rotulo);
}

std::optional<std::string> falhaDe(const std::function<void()>& comando) {
    try {
        comando();
    } catch (const std::exception& e) {
        return orbe::mensagemDaExcecao(e);
    }
    return std::nullopt;
}

}  // namespace janela
