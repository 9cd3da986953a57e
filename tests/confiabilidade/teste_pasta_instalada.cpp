// orbe-validar instalado (as listas e o manifesto delas que o pacote põe): a pasta do programa é
// a do usuário ($XDG_DATA_HOME/orbe-validador), criada na primeira vez com as listas do pacote,
// e nada se grava ao lado do executável, numa pasta sem gravação de verdade (montagem só de
// leitura num espaço de montagens só do processo filho) e também numa que aceita gravação, como
// /usr/bin para o root. Os dois lugares das listas: /usr/share/orbe-validador (Debian) e ao
// lado do executável (a pasta de programas do Windows).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "montagens_proprias.h"
#include "processo_filho.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

std::set<std::string> nomesEm(const fs::path& pasta) {
    std::set<std::string> nomes;
    std::error_code erro;
    for (const auto& item : fs::directory_iterator(pasta, erro)) nomes.insert(item.path().filename().string());
    return nomes;
}

struct Instalacao {
    const char* nome;
    const char* pastaExecutavel;  // relativa à raiz da instalação
    const char* pastaListas;
    bool somenteLeitura;
};

class PastaInstalada : public ::testing::TestWithParam<Instalacao> {};

TEST_P(PastaInstalada, ProgramaInstaladoUsaAPastaDoUsuarioSemeada) {
    const Instalacao& inst = GetParam();
    std::string motivo;
    if (inst.somenteLeitura && !montagensPropriasDisponiveis(motivo))
        GTEST_SKIP() << "sem montagens próprias: " << motivo;
    PastaTemporaria raiz;
    const fs::path instalada = raiz / "instalada";
    const fs::path bin = instalada / inst.pastaExecutavel;
    const fs::path listas = instalada / inst.pastaListas;
    fs::create_directories(bin);
    fs::create_directories(listas);
    fs::copy_file(ORBE_VALIDAR, bin / "orbe-validar");
    escreverListas(listas);
    escreverBytes(listas / "listas-do-pacote.txt", "vrt1.dll 00000000000000000000000000000000 1.0\n");
    const fs::path planilha = raiz / "pesquisa.xlsx";
    gravarXlsx(planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}}});
    const fs::path dados = raiz / "dados";
    const fs::path doUsuario = dados / "orbe-validador";
    const auto instaladaAntes = nomesEm(bin);

    LimitesFilho limites;
    limites.segundosCpu = 20;
    const ResultadoFilho r = rodarTarefa(
        [&] {
            if (inst.somenteLeitura) {
                criarMontagensProprias();
                montarSomenteLeitura(instalada);
            }
            ::setenv("XDG_DATA_HOME", dados.c_str(), 1);
            const ResultadoFilho validar = rodarPrograma(
                {(bin / "orbe-validar").string(), "--mes", "03/2020", "--aeroporto", "SBGR", planilha.string()},
                LimitesFilho{20, 0, 60});
            return std::to_string(validar.codigoSaida) + "\n" + validar.saida + validar.erros;
        },
        limites);

    ASSERT_TRUE(r.saiuNormalmente) << r.descricao();
    EXPECT_EQ(r.relato.substr(0, 2), "0\n") << r.relato;
    EXPECT_NE(r.relato.find((doUsuario / "SBGRhvl032020.html").string()), std::string::npos) << r.relato;
    EXPECT_NE(r.relato.find("aviso: Pasta do programa: " + doUsuario.string() + " (a pasta de dados do usuário"),
              std::string::npos)
        << r.relato;
    const auto gravados = nomesEm(doUsuario);
    for (const char* esperado : {"vrt.dll", "vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll", "SBGR202003.vrt",
                                 "SBGRhvl032020.html", "SBGR_2020_ 03_RESULTADOVRT.csv"})
        EXPECT_TRUE(gravados.count(esperado)) << esperado << " não está na pasta do usuário";
    EXPECT_EQ(lerBytes(doUsuario / "vrt1.dll"), lerBytes(listas / "vrt1.dll"));
    EXPECT_EQ(nomesEm(bin), instaladaAntes) << "gravou ao lado do executável";
}

std::string nomeDaInstalacao(const ::testing::TestParamInfo<Instalacao>& caso) { return caso.param.nome; }

INSTANTIATE_TEST_SUITE_P(Instalacoes, PastaInstalada,
                         ::testing::Values(Instalacao{"Debian", "usr/bin", "usr/share/orbe-validador", true},
                                           Instalacao{"ProgramasDoWindows", "Programas/Orbe", "Programas/Orbe", true},
                                           // Gravável: o root (sudo orbe-validar) ou o instalador por usuário.
                                           Instalacao{"DebianGravavel", "usr/bin", "usr/share/orbe-validador", false},
                                           Instalacao{"WindowsGravavel", "Programas/Orbe", "Programas/Orbe", false}),
                         nomeDaInstalacao);

}  // namespace
}  // namespace orbe::teste
