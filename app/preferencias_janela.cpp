#include "app/preferencias_janela.h"

#include <QSettings>

#include "base/nomes_arquivos.h"
#include "base/sistema.h"

namespace {

QString arquivo(const std::filesystem::path& pastaPrograma) {
    return QString::fromStdString(orbe::sistema::utf8DoCaminho(orbe::nomes::preferenciasJanela(pastaPrograma)));
}

}  // namespace

PreferenciasJanela PreferenciasJanela::ler(const std::filesystem::path& pastaPrograma) {
    const QSettings guardadas(arquivo(pastaPrograma), QSettings::IniFormat);
    return {guardadas.value(QStringLiteral("janela/pastaPlanilha")).toString(),
            guardadas.value(QStringLiteral("janela/mes")).toString()};
}

bool PreferenciasJanela::gravar(const std::filesystem::path& pastaPrograma) const {
    QSettings guardadas(arquivo(pastaPrograma), QSettings::IniFormat);
    guardadas.setValue(QStringLiteral("janela/pastaPlanilha"), pastaPlanilha);
    guardadas.setValue(QStringLiteral("janela/mes"), mes);
    guardadas.sync();
    return guardadas.status() == QSettings::NoError;
}
