#include "tests/app/controles.h"
#include "apoio_janela.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "app/edicao_mes.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "rules/catalogos_itens.h"
#include "sheet/exportacao.h"

orbe::planilha::ValorCelula PastaSoCabecalho::valor(int linha, int coluna) {
    orbe::planilha::ValorCelula valor;
    if (linha == 1 && coluna >= 1 && coluna <= colunas_) {
        valor.tipo = orbe::planilha::ValorCelula::Tipo::Texto;
        valor.texto = textoCabecalho_;
    }
    return valor;
}

std::string_view PastaSoCabecalho::texto(int linha, int coluna) {
    if (linha == 1 && coluna >= 1 && coluna <= colunas_) return textoCabecalho_;
    return {};
}

void gravarArquivoCriticasSbxx(const std::filesystem::path& pasta,
                               const std::vector<std::string>& criticas) {
    std::string conteudo = "\r\n20/03/2020 10:30:15\r\n1.234\r\n03/2020\r\n" +
                           std::to_string(criticas.size()) + "\r\n";
    for (const std::string& critica : criticas) conteudo += critica + "\r\n";
    escreverBytes(pasta / "SBXX202003.vrt", conteudo);
}

void JanelaDeTeste::criar(bool semCodigo) {
    if (!semCodigo) escreverBytes(pastaPrograma() / "vrt.dll", "SBXX\r\n");
    AmbienteJanela::AbridorNoAmbiente abridor = [this](const std::filesystem::path& p) {
        abertos.push_back(p);
        if (falhaAbridor) throw orbe::Erro(*falhaAbridor);
    };
    if (abridorDoSistema) abridor = {};
    AmbienteJanela ambiente{pastaPrograma(), dialogos, relogio, abridor, abridorPasta, pastaExportacao()};
    janela = std::make_unique<TfrmValidacao>(std::move(ambiente));
}

void JanelaDeTeste::mostrar() {
    janela->show();
    janela->activateWindow();
    if (!QTest::qWaitForWindowActive(janela.get())) ADD_FAILURE() << "a janela não ficou ativa";
}

void JanelaDeTeste::mostrarComGrade() {
    gravarArquivoCriticasSbxx(pastaPrograma(), {kCritica1, kCritica2});
    criar();
    mostrar();
    ui::MaskEdit1(*janela)->setText(QStringLiteral("03/2020"));
    janela->preencherGrid();
    janela->gradeVisivel(true);
}

std::filesystem::path gravarPesquisaSoCabecalho(const std::filesystem::path& pasta, bool trocarTerceiro) {
    escreverBytes(pasta / "vrt4.dll", "SBXX;5\r\n");
    orbe::planilha::PastaExportacao pesquisa;
    for (int p = 1; p <= 49; ++p)
        pesquisa.escrever(1, p, trocarTerceiro && p == 3 ? std::string("ITEM_X")
                                                         : orbe::itensNota(5, static_cast<std::uint8_t>(p)).str());
    const std::filesystem::path arquivo = pasta / "pesquisa.xlsx";
    pesquisa.salvar(arquivo);
    return arquivo;
}

void JanelaDeTeste::executar(const std::filesystem::path& planilha, const QString& mes) {
    janela->escolherPlanilha(QString::fromStdString(orbe::sistema::utf8DoCaminho(planilha)));
    janela->definirMes(mes);
    ui::btnExecutar(*janela)->click();
    QApplication::processEvents();
}
