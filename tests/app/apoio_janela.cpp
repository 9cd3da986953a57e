#include "tests/app/controles.h"
#include "apoio_janela.h"

#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "app/edicao_mes.h"
#include "base/erro.h"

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
    AmbienteJanela ambiente{pastaPrograma(), dialogos, relogio,
                            [this](const std::filesystem::path& p) {
                                abertos.push_back(p);
                                if (falhaAbridor) throw orbe::Erro(*falhaAbridor);
                            },
                            abridorPasta, pastaExportacao()};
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
