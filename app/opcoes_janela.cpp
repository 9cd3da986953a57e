#include "app/opcoes_janela.h"

#include "base/sistema.h"

namespace {

const QString kPasta = QStringLiteral("pasta");
const QString kCaptura = QStringLiteral("captura");
const QString kPlanilhaOculta = QStringLiteral("planilha");
const QString kMes = QStringLiteral("mes");

}  // namespace

void prepararLeitor(QCommandLineParser& leitor) {
    leitor.setApplicationDescription(QStringLiteral("Validação das planilhas de pesquisa de satisfação"));
    leitor.addHelpOption();
    QCommandLineOption pasta(kPasta, QStringLiteral("A pasta do programa."), QStringLiteral("DIR"));
    QCommandLineOption captura(kCaptura, QString(), QStringLiteral("ARQUIVO.png"));
    QCommandLineOption planilha(kPlanilhaOculta, QString(), QStringLiteral("PLANILHA"));
    QCommandLineOption mes(kMes, QString(), QStringLiteral("MM/AAAA"));
    for (QCommandLineOption* oculta : {&captura, &planilha, &mes})
        oculta->setFlags(QCommandLineOption::HiddenFromHelp);
    leitor.addOptions({pasta, captura, planilha, mes});
    leitor.addPositionalArgument(QStringLiteral("PLANILHA"), QStringLiteral("A planilha a validar (opcional)."),
                                 QStringLiteral("[PLANILHA]"));
}

OpcoesJanela opcoesLidas(const QCommandLineParser& leitor) {
    OpcoesJanela opcoes;
    if (leitor.isSet(kPasta)) opcoes.pasta = orbe::sistema::caminhoDeUtf8(leitor.value(kPasta).toStdString());
    const QStringList soltos = leitor.positionalArguments();
    opcoes.planilha = soltos.isEmpty() ? leitor.value(kPlanilhaOculta) : soltos.front();
    opcoes.captura = leitor.value(kCaptura);
    opcoes.mes = leitor.value(kMes);
    return opcoes;
}
