#include "app/fonte_janela.h"

#include <QFontDatabase>
#include <QStringList>

QString familiaParecidaComTahoma() {
    // Da mais parecida para a menos; a DejaVu Sans comum é larga demais e cortaria os rótulos.
    static const QStringList preferidas{
        QStringLiteral("Tahoma"),        QStringLiteral("Liberation Sans"),
        QStringLiteral("Arial"),         QStringLiteral("Helvetica"),
        QStringLiteral("Nimbus Sans"),   QStringLiteral("Nimbus Sans L"),
        QStringLiteral("DejaVu Sans Condensed"),
    };
    const QStringList instaladas = QFontDatabase::families();
    for (const QString& familia : preferidas)
        if (instaladas.contains(familia, Qt::CaseInsensitive)) return familia;
    return {};
}

QFont fonteFormulario(int pontos) {
    QFont fonte;
    fonte.setStyleHint(QFont::SansSerif);
    const QString familia = familiaParecidaComTahoma();
    if (!familia.isEmpty()) fonte.setFamily(familia);
    fonte.setPointSize(pontos);
    return fonte;
}
