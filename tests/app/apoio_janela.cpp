#include "apoio_janela.h"

#include <QTest>
#include <gtest/gtest.h>
#include <fstream>
#include <random>
#include <sstream>

#include "base/erro.h"

PastaTemporaria::PastaTemporaria() {
    std::random_device aleatorio;
    const auto base = std::filesystem::temp_directory_path();
    do {
        caminho_ = base / ("orbe-janela-" + std::to_string(aleatorio()));
    } while (!std::filesystem::create_directory(caminho_));
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::remove_all(caminho_, ignorado);
}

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

std::string lerBytes(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    std::ostringstream bytes;
    bytes << entrada.rdbuf();
    return bytes.str();
}

void gravarBytes(const std::filesystem::path& caminho, const std::string& bytes) {
    std::ofstream saida(caminho, std::ios::binary);
    saida << bytes;
}

void gravarArquivoCriticasSbxx(const std::filesystem::path& pasta,
                               const std::vector<std::string>& criticas) {
    std::string conteudo = "\r\n20/03/2020 10:30:15\r\n1.234\r\n03/2020\r\n" +
                           std::to_string(criticas.size()) + "\r\n";
    for (const std::string& critica : criticas) conteudo += critica + "\r\n";
    gravarBytes(pasta / "SBXX202003.vrt", conteudo);
}

void JanelaDeTeste::criar(bool semCodigo) {
    if (!semCodigo) gravarBytes(pastaPrograma() / "vrt.dll", "SBXX\r\n");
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
