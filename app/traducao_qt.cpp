#include "app/traducao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

QStringList pastasTraducaoQt() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

std::unique_ptr<QTranslator> instalarTraducaoQt(const QStringList& pastas) {
    for (const QString& pasta : pastas) {
        auto traducao = std::make_unique<QTranslator>();
        if (!traducao->load(QStringLiteral("qtbase_pt_BR"), pasta)) continue;
        if (!QCoreApplication::installTranslator(traducao.get())) continue;
        return traducao;
    }
    return nullptr;
}
