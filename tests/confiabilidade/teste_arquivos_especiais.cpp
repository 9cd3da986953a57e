// Arquivos especiais e grandes demais no lugar da pasta de trabalho e das listas, pelo
// orbe-validar de verdade num processo filho: um FIFO sem escritor, ligações para /dev/zero e
// /dev/urandom e uma lista de 17 MiB. Cada um encerra logo (saída 2) com o erro em português
// nomeando o arquivo, sem esperar para sempre nem crescer na memória, e nada é gravado.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "processo_filho.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

enum class Especie { Fifo, LigacaoZero, LigacaoAleatorio, GrandeDemais };

struct CasoEspecial {
    const char* alvo;  // "pesquisa.xlsx" (a pasta de trabalho) ou uma lista da pasta do programa
    Especie especie;
};

const char* nomeEspecie(Especie e) {
    switch (e) {
        case Especie::Fifo: return "fifo";
        case Especie::LigacaoZero: return "dev_zero";
        case Especie::LigacaoAleatorio: return "dev_urandom";
        case Especie::GrandeDemais: return "17_MiB";
    }
    return "?";
}

void PrintTo(const CasoEspecial& caso, std::ostream* saida) { *saida << caso.alvo << " " << nomeEspecie(caso.especie); }

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoEspecial>& info) {
    std::string nome = std::string(info.param.alvo) + "_" + nomeEspecie(info.param.especie);
    for (char& c : nome)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return nome;
}

const char* const kListas[] = {"vrt.dll", "vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"};

std::vector<CasoEspecial> casos() {
    std::vector<CasoEspecial> todos;
    for (Especie e : {Especie::Fifo, Especie::LigacaoZero, Especie::LigacaoAleatorio})
        todos.push_back({"pesquisa.xlsx", e});
    for (const char* lista : kListas)
        for (Especie e : {Especie::Fifo, Especie::LigacaoZero, Especie::LigacaoAleatorio, Especie::GrandeDemais})
            todos.push_back({lista, e});
    return todos;
}

// Uma lista de verdade, só que com 17 MiB: linhas válidas repetidas.
void gravarListaGrande(const std::filesystem::path& caminho, const std::string& linha) {
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    std::string bloco;
    while (bloco.size() < (1u << 20)) bloco += linha;
    for (int i = 0; i < 17; ++i) saida << bloco;
}

void trocarPorEspecial(const std::filesystem::path& caminho, Especie especie) {
    std::string linha = "SBGR;5\r\n";
    if (caminho.filename() == "vrt.dll") linha = "SBGR\r\n";
    if (caminho.filename() == "vrt1.dll") linha = "GLO Gol\r\n";
    if (caminho.filename() == "vrt2.dll") linha = "SP Sao Paulo\r\n";
    if (caminho.filename() == "vrt3.dll") linha = "ARG Argentina\r\n";
    std::filesystem::remove(caminho);
    switch (especie) {
        case Especie::Fifo: ASSERT_EQ(::mkfifo(caminho.c_str(), 0644), 0); break;
        case Especie::LigacaoZero: std::filesystem::create_symlink("/dev/zero", caminho); break;
        case Especie::LigacaoAleatorio: std::filesystem::create_symlink("/dev/urandom", caminho); break;
        case Especie::GrandeDemais: gravarListaGrande(caminho, linha); break;
    }
}

std::set<std::string> nomesNaPasta(const std::filesystem::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& item : std::filesystem::directory_iterator(pasta)) nomes.insert(item.path().filename().string());
    return nomes;
}

class ArquivoEspecial : public ::testing::TestWithParam<CasoEspecial> {};

TEST_P(ArquivoEspecial, OrbeValidarEncerraLogoComOErroENaoGravaNada) {
    const CasoEspecial& caso = GetParam();
    PastaTemporaria programa;
    PastaTemporaria planilhas;
    escreverListas(programa.caminho());
    escreverBytes(programa / "vrt.dll", "SBGR\r\n");
    // Duas entrevistas válidas, com destino numa UF e num país: a execução lê todas as listas.
    auto noPais = linhaValida(5);
    noPais[static_cast<std::size_t>(posicao(5, "destino_final") - 1)] = "ARG";
    const std::filesystem::path planilha = planilhas / "pesquisa.xlsx";
    gravarXlsx(planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5), noPais}}});

    const bool ehPlanilha = std::string(caso.alvo) == "pesquisa.xlsx";
    const std::filesystem::path alvo = ehPlanilha ? planilha : programa / caso.alvo;
    trocarPorEspecial(alvo, caso.especie);
    const auto antes = nomesNaPasta(programa.caminho());

    LimitesFilho limites;
    limites.segundosCpu = comSanitizadores() ? 60 : 10;
    limites.segundosParede = comSanitizadores() ? 60 : 10;  // um FIFO sem escritor prenderia para sempre
    limites.megabytesEndereco = 1024;                     // /dev/zero cresceria até acabar a memória
    ResultadoFilho r = rodarPrograma({ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020",
                                      "--sobrescrever", planilha.string()},
                                     limites);

    ASSERT_TRUE(r.saiuNormalmente) << r.descricao();
    EXPECT_EQ(r.codigoSaida, 2) << r.descricao();
    EXPECT_NE(r.erros.find(alvo.string()), std::string::npos) << "o erro não nomeia o arquivo: " << r.erros;
    const char* motivo = caso.especie == Especie::GrandeDemais ? "passa de 16 MiB"
                         : caso.especie == Especie::Fifo      ? "o caminho é um canal (FIFO), não um arquivo"
                                                              : "o caminho é um dispositivo, não um arquivo";
    EXPECT_NE(r.erros.find(motivo), std::string::npos) << r.erros;
    EXPECT_EQ(r.erros.find("bad_alloc"), std::string::npos) << r.erros;
    EXPECT_EQ(nomesNaPasta(programa.caminho()), antes) << "gravou algo";
}

INSTANTIATE_TEST_SUITE_P(Especiais, ArquivoEspecial, ::testing::ValuesIn(casos()), nomeDoCaso);

// No limite a lista ainda vale: 16 MiB exatos são lidos e a execução conclui.
TEST(ArquivoEspecialControle, ListaDeExatos16MiBAindaELida) {
    PastaTemporaria programa;
    PastaTemporaria planilhas;
    escreverListas(programa.caminho());
    escreverBytes(programa / "vrt.dll", "SBGR\r\n");
    std::string lista = "GLO Gol\r\n";
    lista.resize(16u << 20, ' ');
    escreverBytes(programa / "vrt1.dll", lista);
    const std::filesystem::path planilha = planilhas / "pesquisa.xlsx";
    gravarXlsx(planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}}});

    LimitesFilho limites;
    limites.segundosCpu = comSanitizadores() ? 60 : 10;
    ResultadoFilho r = rodarPrograma(
        {ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020", planilha.string()}, limites);
    EXPECT_EQ(r.codigoSaida, 0) << r.descricao();
}

}  // namespace
}  // namespace orbe::teste
