// A gravação por substituição que todo arquivo do sistema usa: o nome do temporário, o
// reconhecimento dos temporários (também os das versões anteriores) e a gravação aos pedaços.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "pasta_temporaria.h"

namespace {

using namespace orbe;
namespace fs = std::filesystem;

std::vector<std::string> nomesNaPasta(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

TEST(NomeTemporario, AoLadoDoDestinoReconhecivelECabeNumNome) {
    const fs::path pasta = "/p";
    const auto curto = nomeTemporario(pasta / "SBGR202003.vrt", 0x0123456789abcdefull);
    EXPECT_EQ(curto, pasta / ".SBGR202003.vrt.fedcba9876543210.orbe.tmp");
    EXPECT_TRUE(ehTemporarioDoPrograma(curto.filename().string()));

    // Um destino de 250 bytes (e acentos no corte) ainda dá um nome de até 255 bytes.
    std::string longo(199, 'a');
    longo += "çççç.csv";
    const auto temporario = nomeTemporario(pasta / longo, 7).filename().string();
    EXPECT_LE(temporario.size(), 255u);
    EXPECT_EQ(temporario.substr(0, 201), "." + std::string(199, 'a') + ".") << "o corte não parte o ç";
    EXPECT_TRUE(ehTemporarioDoPrograma(temporario));
}

TEST(NomeTemporario, ReconheceOsNomesDeAntesENaoOsDoUsuario) {
    struct Caso {
        const char* nome;
        bool doPrograma;
    };
    const Caso casos[] = {
        {".SBGR_2020_ 03_RESULTADOVRT.csv.483920.linhas.tmp", true},
        {".Plan2.csv.7.csv.tmp", true},
        {".SBGR202003.vrt.tmp0a1b2c3d", true},
        {".SBGRhvl032020.html.tmpffffffff", true},
        {".Relatorio_20200405_102030.xlsx.999999.tmp", true},
        {".vrt.dll.tmp00000000", true},
        {".notas.txt.123.tmp", false},        // não é arquivo que o programa grave
        {".SBGR202003.vrt.tmpXYZ", false},
        {".SBGR202003.vrt.1234567.tmp", false},  // sorteio de sete algarismos: nunca foi nosso
        {"SBGR202003.vrt.0123456789abcdef.orbe.tmp", false},  // sem o ponto do começo
        {".x.0123456789ABCDEF.orbe.tmp", false},
        {".x.0123456789abcde.orbe.tmp", false},
        {".SBGR202003.vrt.trava", false},
        {"pesquisa.xlsx", false},
    };
    for (const Caso& caso : casos) EXPECT_EQ(ehTemporarioDoPrograma(caso.nome), caso.doPrograma) << caso.nome;
}

TEST(GravacaoAtomica, TemporarioReconhecidoDuranteAGravacaoENadaDepois) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "SBGRhvl032020.html";
    teste::escreverBytes(destino, "anterior");
    std::vector<std::string> durante;
    gravarArquivoAtomico(destino, [&](const sistema::EscreverParte& escrever) {
        escrever(std::string(100000, 'x'));
        durante = nomesNaPasta(pasta.caminho());
        escrever("fim");
    });
    ASSERT_EQ(durante.size(), 2u);
    EXPECT_EQ(durante[1], "SBGRhvl032020.html");
    EXPECT_TRUE(ehTemporarioDoPrograma(durante[0])) << durante[0];
    EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::string>{"SBGRhvl032020.html"});
    EXPECT_EQ(lerArquivoInteiro(destino), std::string(100000, 'x') + "fim");
}

TEST(GravacaoAtomica, LeDeVoltaOQueAindaEstaNoBloco) {
    teste::PastaTemporaria pasta;
    GravacaoAtomica gravacao(pasta / "c.csv");
    gravacao.escrever("abc");
    gravacao.escrever(std::string(70000, 'y'));
    gravacao.escrever("def");
    EXPECT_EQ(gravacao.tamanho(), 70006u);
    char lido[6] = {};
    EXPECT_EQ(gravacao.lerDeVolta(70001, lido, sizeof lido), 5u);
    EXPECT_EQ(std::string(lido, 5), "yydef");
}

TEST(GravacaoAtomica, SemConcluirNadaFica) {
    teste::PastaTemporaria pasta;
    {
        GravacaoAtomica gravacao(pasta / "c.csv");
        gravacao.escrever("x");
    }
    EXPECT_TRUE(nomesNaPasta(pasta.caminho()).empty());
}

}  // namespace
