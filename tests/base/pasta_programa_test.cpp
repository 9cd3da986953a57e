// A regra da pasta do programa: dada, instalada (sempre a do usuário), portátil (a própria,
// quando tem as listas); e as listas de uma versão nova do pacote chegando à pasta do usuário.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/erro.h"
#include "base/md5.h"
#include "base/nomes_arquivos.h"
#include "base/pasta_programa.h"
#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Origem = PastaDoPrograma::Origem;
using Listas = std::map<std::string, std::string>;

std::string md5(std::string_view bytes) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    Md5 resumo;
    resumo.acrescentar(bytes);
    std::string hex;
    for (unsigned char b : resumo.concluir()) {
        hex += kDigitos[b >> 4];
        hex += kDigitos[b & 0xF];
    }
    return hex;
}

const Listas kVersao1 = {{"vrt1.dll", "GLO\r\n"}, {"vrt2.dll", "SP\r\n"}, {"vrt4.dll", "SBGR;5\r\n"}};

// As listas e, com `publicadas`, o manifesto com o MD5 de cada lista de cada versão dada.
void gravarPacote(const fs::path& pasta, const Listas& listas, const std::vector<Listas>& publicadas) {
    fs::create_directories(pasta);
    for (const auto& [nome, bytes] : listas) escreverBytes(pasta / nome, bytes);
    if (publicadas.empty()) return;
    std::string manifesto = "# listas publicadas\n";
    for (std::size_t v = 0; v < publicadas.size(); ++v)
        for (const auto& [nome, bytes] : publicadas[v])
            manifesto += nome + " " + md5(bytes) + " 1." + std::to_string(v) + "\n";
    escreverBytes(nomes::manifestoListas(pasta), manifesto);
}

class PastaDoProgramaTeste : public ::testing::Test {
protected:
    PastaTemporaria raiz;
    const fs::path usuario = raiz / "casa" / "dados" / "orbe-validador";
    const fs::path bin = raiz / "usr" / "bin";
    const fs::path share = raiz / "usr" / "share" / "orbe-validador";

    void SetUp() override { fs::create_directories(bin); }

    PastaDoPrograma escolher(const fs::path& executavel) { return escolherPastaDoPrograma(std::nullopt, executavel, usuario); }
    std::string doUsuario(const char* nome) { return lerBytes(usuario / nome); }
};

// Cada arrumação decide sozinha, sem prova de gravação: as pastas de teste aceitam gravação,
// como /usr/bin para o root, e mesmo assim o programa instalado não grava ali.
TEST_F(PastaDoProgramaTeste, InstaladoUsaSempreAPastaDoUsuario) {
    gravarPacote(share, kVersao1, {kVersao1});
    escreverBytes(share / "vrt.dll", "SBGR");  // de outra instalação: não se copia

    const PastaDoPrograma debian = escolher(bin);
    EXPECT_EQ(debian.pasta, usuario);
    EXPECT_EQ(debian.origem, Origem::DoUsuario);
    EXPECT_TRUE(debian.instalado);
    EXPECT_EQ(doUsuario("vrt1.dll"), "GLO\r\n");
    EXPECT_EQ(doUsuario("vrt4.dll"), "SBGR;5\r\n");
    EXPECT_FALSE(fs::exists(usuario / "vrt3.dll")) << "lista que o pacote não tem";
    EXPECT_FALSE(fs::exists(usuario / "vrt.dll"));
    EXPECT_TRUE(fs::is_empty(bin)) << "nada gravado ao lado do executável instalado";
    EXPECT_THAT(debian.listas.atualizadas, IsEmpty());
    EXPECT_THAT(debian.listas.mantidas, IsEmpty());

    // O instalador do Windows: listas e manifesto ao lado do executável.
    const fs::path windows = raiz / "Programs" / "ORBE Validador";
    gravarPacote(windows, kVersao1, {kVersao1});
    const PastaDoPrograma instalado = escolherPastaDoPrograma(std::nullopt, windows, raiz / "local" / "OrbeValidador");
    EXPECT_EQ(instalado.pasta, raiz / "local" / "OrbeValidador");
    EXPECT_TRUE(instalado.instalado);
    EXPECT_TRUE(fs::exists(raiz / "local" / "OrbeValidador" / "vrt4.dll"));
}

TEST_F(PastaDoProgramaTeste, PortatilUsaAProprioPastaSoComAsListas) {
    // Desempacotada: listas sem manifesto ao lado do executável.
    const fs::path portatil = raiz / "pendrive" / "orbe";
    gravarPacote(portatil, {{"vrt4.dll", "SBGR;5\r\n"}}, {});
    const PastaDoPrograma propria = escolher(portatil);
    EXPECT_EQ(propria.pasta, portatil);
    EXPECT_EQ(propria.origem, Origem::DoExecutavel);
    EXPECT_FALSE(fs::exists(usuario)) << "a pasta do usuário nem é criada";
    EXPECT_THAT(avisosPastaDoPrograma(propria), IsEmpty());

    // Uma pasta de compilação sem listas: a do usuário, semeada do que houver em ../share.
    const PastaDoPrograma semListas = escolher(bin);
    EXPECT_EQ(semListas.pasta, usuario);
    EXPECT_FALSE(semListas.instalado);
    gravarPacote(share, kVersao1, {});
    escolher(bin);
    EXPECT_EQ(doUsuario("vrt2.dll"), "SP\r\n");
    ASSERT_EQ(avisosPastaDoPrograma(semListas).size(), 1u);
    EXPECT_THAT(avisosPastaDoPrograma(semListas)[0],
                HasSubstr("a pasta do executável não tem as listas de referência"));
}

TEST_F(PastaDoProgramaTeste, PastaDadaValeAntesDeTudo) {
    gravarPacote(share, kVersao1, {kVersao1});
    const PastaDoPrograma dada = escolherPastaDoPrograma(raiz / "x" / ".." / "outra", bin, usuario);
    EXPECT_EQ(dada.pasta, raiz / "outra");
    EXPECT_EQ(dada.origem, Origem::Dada);
    EXPECT_FALSE(fs::exists(usuario));
    EXPECT_THAT(avisosPastaDoPrograma(dada), IsEmpty());
    EXPECT_EQ(escolherPastaDoPrograma(fs::path("x") / ".." / "programa").pasta, fs::current_path() / "programa");
}

TEST_F(PastaDoProgramaTeste, PastaDoUsuarioQueNaoSeCriaDizQual) {
    gravarPacote(share, kVersao1, {kVersao1});
    escreverBytes(raiz / "arquivo", "");
    EXPECT_THROW_MSG(escolherPastaDoPrograma(std::nullopt, bin, raiz / "arquivo" / "sub"),
                     HasSubstr(sistema::utf8DoCaminho(raiz / "arquivo" / "sub")));
}

// A versão nova do pacote: a lista igual a uma versão publicada é trocada; a mudada pelo
// usuário fica, e isso é dito uma vez; a apagada volta.
TEST_F(PastaDoProgramaTeste, VersaoNovaTrocaSoAsListasQueOUsuarioNaoMudou) {
    gravarPacote(share, kVersao1, {kVersao1});
    escolher(bin);
    escreverBytes(usuario / "vrt2.dll", "SP\r\nRJ\r\n");  // mudada pelo usuário
    fs::remove(usuario / "vrt4.dll");                     // apagada

    const Listas versao2 = {{"vrt1.dll", "GLO\r\nAZU\r\n"}, {"vrt2.dll", "SP\r\nMG\r\n"}, {"vrt4.dll", "SBGR;4\r\n"}};
    gravarPacote(share, versao2, {kVersao1, versao2});
    const PastaDoPrograma depois = escolher(bin);
    EXPECT_EQ(doUsuario("vrt1.dll"), "GLO\r\nAZU\r\n");
    EXPECT_EQ(doUsuario("vrt2.dll"), "SP\r\nRJ\r\n");
    EXPECT_EQ(doUsuario("vrt4.dll"), "SBGR;4\r\n");
    EXPECT_THAT(depois.listas.atualizadas, ElementsAre("vrt1.dll"));
    EXPECT_THAT(depois.listas.mantidas, ElementsAre("vrt2.dll"));
    const auto avisos = avisosPastaDoPrograma(depois);
    ASSERT_EQ(avisos.size(), 3u);
    EXPECT_EQ(avisos[0], "Pasta do programa: " + sistema::caminhoParaMensagem(usuario) +
                             " (a pasta de dados do usuário: o programa instalado não grava onde foi instalado).");
    EXPECT_EQ(avisos[1], "Listas de referência atualizadas com as da nova versão: vrt1.dll.");
    EXPECT_EQ(avisos[2], "Listas de referência mantidas porque foram alteradas por você: vrt2.dll (as da nova "
                         "versão estão em " + sistema::caminhoParaMensagem(share) + ").");

    // Na próxima vez nada mais se diz; a lista mudada continua do usuário.
    const PastaDoPrograma outraVez = escolher(bin);
    EXPECT_THAT(outraVez.listas.mantidas, IsEmpty());
    EXPECT_THAT(outraVez.listas.atualizadas, IsEmpty());
    EXPECT_EQ(avisosPastaDoPrograma(outraVez).size(), 1u);
    EXPECT_EQ(doUsuario("vrt2.dll"), "SP\r\nRJ\r\n");

    // Uma lista antiga vinda de uma versão de antes desta (a 1.0 na 1.2) também é trocada.
    escreverBytes(usuario / "vrt1.dll", "GLO\r\n");
    const Listas versao3 = {{"vrt1.dll", "TAM\r\n"}, {"vrt2.dll", "SP\r\nMG\r\n"}, {"vrt4.dll", "SBGR;4\r\n"}};
    gravarPacote(share, versao3, {kVersao1, versao2, versao3});
    EXPECT_THAT(escolher(bin).listas.atualizadas, ElementsAre("vrt1.dll"));
    EXPECT_EQ(doUsuario("vrt1.dll"), "TAM\r\n");
}

#ifndef _WIN32
// Toda lista que o pacote traz está no manifesto: sem a linha dela, a versão seguinte a
// tomaria por mudada pelo usuário e nunca a trocaria.
TEST(ManifestoDasListas, TemCadaListaDoExemplo) {
    const fs::path exemplo = fs::path(ORBE_PASTA_FONTES) / "exemplo";
    const std::string manifesto = lerBytes(nomes::manifestoListas(exemplo));
    for (nomes::Lista lista : nomes::kListas) {
        const std::string nome(nomes::nomeLista(lista));
        EXPECT_THAT(manifesto, HasSubstr(nome + " " + md5(lerBytes(nomes::lista(exemplo, lista))) + " "))
            << nome << " mudou: acrescente a linha dela a exemplo/" << nomes::kManifestoListas;
    }
}
#endif

}  // namespace
}  // namespace orbe::teste
