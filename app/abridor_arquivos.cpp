/*
 * Hands a file or folder to the desktop's own program for it and calls falhou with a message when
 * that does not work. On Windows the answer is known before abrir returns. Elsewhere each call
 * starts its own xdg-open child process, and the verdict comes later through that process's
 * signals, so falhou must stay callable after abrir has returned.
 */
#include "app/abridor_arquivos.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "base/sistema.h"

namespace {

QString textoDoCaminho(const std::filesystem::path& caminho) {
    return QString::fromStdString(orbe::sistema::utf8DoCaminho(caminho));
}

}  // namespace

#ifdef _WIN32

AbridorArquivos::~AbridorArquivos() = default;

void AbridorArquivos::abrir(const std::filesystem::path& caminho, Falha falhou) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(textoDoCaminho(caminho))))
        falhou(QStringLiteral("Nenhum programa do computador abriu o arquivo."));
}

#else

AbridorArquivos::~AbridorArquivos() {
    // Um xdg-open que ainda roda (o navegador aberto por ele em primeiro plano) não morre com a
    // janela: o QProcess o mataria no destrutor.
    for (QProcess* processo : findChildren<QProcess*>()) {
        // Disconnected first, so no signal can still reach the failure callback; without a parent,
        // the process is no longer deleted with this object.
        processo->disconnect();
        processo->setParent(nullptr);
    }
}

void AbridorArquivos::abrir(const std::filesystem::path& caminho, Falha falhou) {
    auto* processo = new QProcess(this);
    processo->setProgram(QStringLiteral("xdg-open"));
    processo->setArguments({textoDoCaminho(caminho)});
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    connect(processo, &QProcess::errorOccurred, this, [processo, falhou](QProcess::ProcessError erro) {
        // A crash also emits finished, which reports it below; a failed start emits no finished,
        // so that case must report and delete the process here.
        if (erro != QProcess::FailedToStart) return;
        falhou(QStringLiteral("O programa xdg-open, que entrega o arquivo ao programa que o mostra, não foi encontrado."));
        processo->deleteLater();
    });
    connect(processo, &QProcess::finished, this, [processo, falhou](int codigo, QProcess::ExitStatus saida) {
        if (saida != QProcess::NormalExit || codigo != 0)
            falhou(QStringLiteral("Nenhum programa do computador abriu o arquivo (o xdg-open terminou com o código %1).")
                       .arg(saida == QProcess::NormalExit ? codigo : -1));
        processo->deleteLater();
    });
    processo->start();
}

#endif
