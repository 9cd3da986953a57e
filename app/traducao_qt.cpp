#include "app/traducao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <string_view>

namespace {

// O catálogo qtbase_pt_BR ainda guarda os textos da lista de arquivos ("Pasta", "Arquivo %1",
// "Unidade"...) no contexto QFileDialog, e o Qt 6 os pede no QAbstractFileIconProvider: sem
// esta volta, a coluna Tipo do diálogo Abrir ficaria em inglês.
class TraducaoQt : public QTranslator {
public:
    QString translate(const char* contexto, const char* texto, const char* desambiguacao,
                      int n) const override {
        QString traduzido = QTranslator::translate(contexto, texto, desambiguacao, n);
        if (traduzido.isEmpty() && contexto &&
            std::string_view(contexto) == "QAbstractFileIconProvider")
            traduzido = QTranslator::translate("QFileDialog", texto, desambiguacao, n);
        return traduzido;
    }
};

}  // namespace

QStringList pastasTraducaoQt() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

std::unique_ptr<QTranslator> instalarTraducaoQt(const QStringList& pastas) {
    for (const QString& pasta : pastas) {
        auto traducao = std::make_unique<TraducaoQt>();
        if (!traducao->load(QStringLiteral("qtbase_pt_BR"), pasta)) continue;
        if (!QCoreApplication::installTranslator(traducao.get())) continue;
        return traducao;
    }
    return nullptr;
}
