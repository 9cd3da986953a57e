// A gravação por substituição que todo arquivo do sistema usa: o nome do temporário, o
// reconhecimento dos temporários (também os das versões anteriores) e a gravação aos pedaços.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/nomes_arquivos.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"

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
    const auto curto = nomes::temporario(pasta / "SBGR202003.vrt", 0x0123456789abcdefull);
    EXPECT_EQ(curto, pasta / ".SBGR202003.vrt.fedcba9876543210.orbe.tmp");
    EXPECT_TRUE(nomes::ehTemporario(curto.filename().string()));

    // Um destino de 250 bytes (e acentos no corte) ainda dá um nome de até 255 bytes.
    std::string longo(199, 'a');
    longo += "çççç.csv";
    const auto temporario = nomes::temporario(pasta / longo, 7).filename().string();
    EXPECT_LE(temporario.size(), 255u);
    EXPECT_EQ(temporario.substr(0, 201), "." + std::string(199, 'a') + ".") << "o corte não parte o ç";
    EXPECT_TRUE(nomes::ehTemporario(temporario));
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
        {".EXPORTACAO.XLSX.tmp0a1b2c3d", true},  // destino em maiúsculas, escolhido pelo usuário
        {".Plan1.CSV.12.csv.tmp", true},
        {".notas.txt.123.tmp", false},        // não é arquivo que o programa grave
        {".SBGR202003.vrt.tmpXYZ", false},
        {".SBGR202003.vrt.1234567.tmp", false},  // sorteio de sete algarismos: nunca foi nosso
        {"SBGR202003.vrt.0123456789abcdef.orbe.tmp", false},  // sem o ponto do começo
        {".x.0123456789ABCDEF.orbe.tmp", false},
        {".x.0123456789abcde.orbe.tmp", false},
        {".SBGR202003.vrt.trava", false},
        {"pesquisa.xlsx", false},
    };
    for (const Caso& caso : casos) EXPECT_EQ(nomes::ehTemporario(caso.nome), caso.doPrograma) << caso.nome;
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
    EXPECT_TRUE(nomes::ehTemporario(durante[0])) << durante[0];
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

// A limpeza leva só o que ninguém mais grava: uma gravação viva (neste processo também) fica,
// como os arquivos que não são temporários do programa e uma ligação com nome de temporário.
TEST(GravacaoAtomica, LimpezaLevaSoOsTemporariosAbandonados) {
    teste::PastaTemporaria pasta;
    GravacaoAtomica viva(pasta / "SBGR202004.vrt");
    viva.escrever("em andamento");
    const auto abandonado = nomes::temporario(pasta / "SBGR202003.vrt", 42);
    teste::escreverBytes(abandonado, "resto");
    teste::escreverBytes(pasta / ".Plan2.csv.12.linhas.tmp", "resto antigo");
    teste::escreverBytes(pasta / ".notas.tmp", "do usuário");
    // Uma ligação com nome de temporário não leva o arquivo dela (no Windows, só com ligações).
    std::error_code semLigacao;
    fs::create_symlink(pasta / ".notas.tmp", nomes::temporario(pasta / "ligacao.csv", 7), semLigacao);
#ifndef _WIN32
    ASSERT_FALSE(semLigacao) << semLigacao.message();
#endif

    EXPECT_EQ(removerTemporariosAbandonados(pasta.caminho()), 2);

    EXPECT_FALSE(fs::exists(abandonado));
    EXPECT_FALSE(fs::exists(pasta / ".Plan2.csv.12.linhas.tmp"));
    EXPECT_TRUE(fs::exists(viva.caminhoTemporario()));
    EXPECT_TRUE(fs::exists(pasta / ".notas.tmp"));
    if (!semLigacao) {
        EXPECT_TRUE(fs::is_symlink(nomes::temporario(pasta / "ligacao.csv", 7)));
    }
    viva.concluir();
    EXPECT_EQ(lerArquivoInteiro(pasta / "SBGR202004.vrt"), "em andamento");
}

// O destino que não aceita gravação é recusado antes do temporário: nada muda no disco, e a
// mensagem diz o motivo real (como superusuário também: os bits de permissão não o param).
TEST(GravacaoAtomica, DestinoQueNaoAceitaGravacaoFicaComoEstava) {
    struct Caso {
        const char* nome;
        void (*preparar)(const fs::path& destino);
        const char* motivo;
    };
    const Caso casos[] = {
        {"somente leitura",
         [](const fs::path& d) {
             teste::escreverBytes(d, "SBGR\r\n");
             fs::permissions(d, fs::perms::owner_read | fs::perms::group_read);
         },
         "o arquivo é somente leitura"},
        {"pasta vazia no lugar", [](const fs::path& d) { fs::create_directory(d); }, "o caminho é uma pasta"},
#ifndef _WIN32  // canais com nome e ligações simbólicas numa pasta qualquer: só no POSIX
        {"canal no lugar", [](const fs::path& d) { ASSERT_EQ(::mkfifo(d.c_str(), 0644), 0); },
         "o caminho é um canal (FIFO), não um arquivo"},
        {"ligação para uma pasta", [](const fs::path& d) { fs::create_directory_symlink(d.parent_path(), d); },
         "o caminho é uma pasta"},
#endif
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria pasta;
        const auto destino = pasta / "vrt.dll";
        caso.preparar(destino);
        const auto antes = nomesNaPasta(pasta.caminho());
        EXPECT_THROW_MSG(gravarArquivoTexto(destino, {"SBKP"}),
                         "Não foi possível gravar o arquivo \"" + destino.string() + "\": " + caso.motivo + ".");
        EXPECT_EQ(nomesNaPasta(pasta.caminho()), antes);
        if (fs::is_regular_file(destino)) {
            EXPECT_EQ(lerArquivoInteiro(destino), "SBGR\r\n");
        }
    }
}

// Ao concluir, o destino é conferido de novo: o que mudou nele durante a gravação (ficou
// somente leitura, uma pasta tomou o lugar, outro programa o abriu) também recusa a troca,
// com o motivo, e o destino fica como o outro o deixou.
TEST(GravacaoAtomica, DestinoQueMudaDuranteAGravacaoERecusadoAoConcluir) {
    struct Caso {
        const char* nome;
        void (*mudar)(const fs::path& destino);
        const char* motivo;
    };
    const Caso casos[] = {
        {"ficou somente leitura",
         [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::group_read); },
         "o arquivo é somente leitura"},
        {"uma pasta no lugar",
         [](const fs::path& d) {
             fs::remove(d);
             fs::create_directory(d);
         },
         "o caminho é uma pasta"},
        {"aberto por outro programa",
         [](const fs::path& d) { teste::escreverBytes(d.parent_path() / ("~$" + d.filename().string()), ""); },
         "o arquivo está em uso por outro programa"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria pasta;
        const auto destino = pasta / "exportacao.xlsx";
        teste::escreverBytes(destino, "anterior");
        {
            GravacaoAtomica gravacao(destino, {.recusarEmUso = true});
            gravacao.escrever("novo");
            caso.mudar(destino);
            EXPECT_THROW_MSG(gravacao.concluir(),
                             "Não foi possível gravar o arquivo \"" + destino.string() + "\": " + caso.motivo + ".");
        }
        if (fs::is_regular_file(destino)) EXPECT_EQ(lerArquivoInteiro(destino), "anterior");
        else EXPECT_TRUE(fs::is_empty(destino));
        for (const auto& nome : nomesNaPasta(pasta.caminho())) EXPECT_FALSE(nomes::ehTemporario(nome)) << nome;
        fs::permissions(destino, fs::perms::owner_all);
    }
}

}  // namespace
