// orbe-validar de ponta a ponta: o executável construído, sobre .xlsx montados no teste.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>

#include "../base/pasta_temporaria.h"
#include "../run/apoio_execucao.h"
#include "../run/planilha_xlsx_teste.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"

namespace orbe::teste {
namespace {

struct Saida {
    int codigo = -1;
    std::string padrao;
    std::string erros;
};

std::string entreAspas(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class OrbeValidarTeste : public ::testing::Test {
public:
    void SetUp() override {
        escreverListas(pasta.caminho());
        planilha = pasta / "pesquisa.xlsx";
    }

    Saida rodar(const std::vector<std::string>& argumentos) {
        std::string comando = entreAspas(ORBE_VALIDAR);
        for (const std::string& a : argumentos) comando += " " + entreAspas(a);
        comando += " >" + entreAspas((saidas / "out").string()) + " 2>" + entreAspas((saidas / "err").string()) +
                   " </dev/null";
        int estado = std::system(comando.c_str());
        Saida s;
        s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        s.padrao = lerBytes(saidas / "out");
        s.erros = lerBytes(saidas / "err");
        return s;
    }

    // A forma usual: pasta, mês 03/2020 e a planilha.
    Saida validar(std::vector<std::string> extras = {}) {
        std::vector<std::string> a = {"--pasta", pasta.caminho().string(), "--mes", "03/2020"};
        a.insert(a.end(), extras.begin(), extras.end());
        a.push_back(planilha.string());
        return rodar(a);
    }

    void semCodigo() { std::filesystem::remove(pasta / "vrt.dll"); }
    void comCodigo(const std::string& linha) { std::ofstream(pasta / "vrt.dll", std::ios::binary) << linha; }

    void planilhaV(std::vector<std::vector<std::string>> entrevistas) {
        std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
        for (auto& e : entrevistas) linhas.push_back(std::move(e));
        gravarXlsx(planilha, {{"Pesquisa", linhas}});
    }

    std::string resumo(int erros) const {
        return "Erros: " + std::to_string(erros) + "; relatório: " + (pasta / "SBGRhvl032020.html").string() + "\n";
    }

    PastaTemporaria pasta;
    PastaTemporaria saidas;
    std::filesystem::path planilha;
};

TEST_F(OrbeValidarTeste, LinhaDeComandoInvalidaSai64) {
    const std::vector<std::vector<std::string>> casos = {
        {},
        {"--opcao-que-nao-existe", "p.xlsx"},
        {"--mes"},
        {"--mes", "3/2020", "p.xlsx"},
        {"--mes", "03-2020", "p.xlsx"},
        {"a.xlsx", "b.xlsx"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.empty() ? "(nada)" : caso[0]);
        Saida s = rodar(caso);
        EXPECT_EQ(s.codigo, 64);
        EXPECT_NE(s.erros.find("Uso: orbe-validar"), std::string::npos);
    }
    Saida ajuda = rodar({"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_NE(ajuda.padrao.find("--sobrescrever"), std::string::npos);
}

TEST_F(OrbeValidarTeste, SemVrtDllESemAeroportoNadaEGravado) {
    planilhaV({linhaValida(5)});
    semCodigo();
    Saida s = validar();
    EXPECT_EQ(s.codigo, 64);
    EXPECT_NE(s.erros.find("--aeroporto"), std::string::npos);
    std::size_t arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pasta.caminho())) ++arquivos;
    EXPECT_EQ(arquivos, 5u);  // as quatro listas e a planilha
}

TEST_F(OrbeValidarTeste, AeroportoGravaVrtDllEmMaiusculasComoAJanela) {
    planilhaV({linhaValida(5)});
    semCodigo();
    Saida s = validar({"--aeroporto", "sbgr"});
    EXPECT_EQ(lerBytes(pasta / "vrt.dll"), "SBGR\r\n");
    EXPECT_EQ(s.codigo, 0) << s.erros;

    // Com vrt.dll presente, o arquivo manda: o código lido não muda de caixa.
    comCodigo("sbgr\r\nSBGR\r\n");
    Saida outra = validar({"--aeroporto", "SBGR", "--sobrescrever"});
    EXPECT_EQ(outra.codigo, 2);
    EXPECT_EQ(outra.erros, "informação: Sua Concessionária não foi encontrada pelo sistema na biblioteca de "
                           "classificação [vrt_4.dll].\n");
    EXPECT_EQ(lerBytes(pasta / "vrt.dll"), "sbgr\r\nSBGR\r\n");
}

// Pasta do programa e planilha com nomes fora do windows-1252, dados na linha de comando; a
// mensagem da planilha em uso e o resumo os mostram como são.
TEST_F(OrbeValidarTeste, NomesForaDoWindows1252NaLinhaDeComando) {
    const std::string nome = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC";  // Łódź 東京
    const auto programa = pasta / ("programa " + nome);
    std::filesystem::create_directory(programa);
    escreverListas(programa);
    planilha = pasta / ("pesquisa " + nome + ".xlsx");
    planilhaV({linhaValida(5)});
    Saida s = rodar({"--pasta", programa.string(), "--mes", "03/2020", "--aeroporto", "SBGR", planilha.string()});
    EXPECT_EQ(s.codigo, 0) << s.erros;
    EXPECT_EQ(s.padrao, "Erros: 0; relatório: " + (programa / "SBGRhvl032020.html").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(programa / "SBGR202003.vrt"));
    EXPECT_TRUE(std::filesystem::exists(programa / "SBGR_2020_ 03_RESULTADOVRT.csv"));

    std::ofstream(pasta / (".~lock.pesquisa " + nome + ".xlsx#")) << "";
    Saida emUso = rodar({"--pasta", programa.string(), "--mes", "03/2020", "--sobrescrever", planilha.string()});
    EXPECT_EQ(emUso.codigo, 2);
    EXPECT_NE(emUso.erros.find("A pasta de trabalho " + planilha.string() + " está marcada como aberta"),
              std::string::npos)
        << emUso.erros;
}

TEST_F(OrbeValidarTeste, SemErroSaiZeroComResumoCopiasECodigo) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5), linhaValida(5)});
    Saida s = validar();
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.erros, "");
    EXPECT_EQ(s.padrao, resumo(0));
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0].size(), 20u);
    EXPECT_EQ(linhas[0].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(linhas[2], "3");
    EXPECT_EQ(linhas[4], "0");
    std::string html = lerBytes(pasta / "SBGRhvl032020.html");
    EXPECT_NE(html.find("<h1>ORBE-" + linhas[0] + "</h1>"), std::string::npos);
    EXPECT_NE(html.find((pasta / "SBGR_2020_ 03_RESULTADOVRT.csv").string() + "."), std::string::npos);
    std::string csv = lerBytes(pasta / "SBGR_2020_ 03_RESULTADOVRT.csv");
    EXPECT_EQ(csv.substr(0, 21), "item_8,item_9,item_10");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
    EXPECT_TRUE(std::filesystem::exists(pasta / "orbe.jpg"));
    EXPECT_EQ(lerBytes(pasta / "orbe.jpg").substr(0, 2), "\xFF\xD8");  // o JPEG da janela
}

TEST_F(OrbeValidarTeste, ComCriticasSaiUm) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> ruim = linhaValida(5);
    ruim[static_cast<std::size_t>(posicao(5, "genero") - 1)] = "Z";
    planilhaV({linhaValida(5), ruim});
    Saida s = validar();
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.erros, "");
    EXPECT_EQ(s.padrao, resumo(1));
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 6u);
    EXPECT_EQ(utf8DeWin1252(linhas[5]), "15/03/2020;09:30;Maria Souza;3;GENERO;Valor [Z] não esperado para sexo.");
}

TEST_F(OrbeValidarTeste, ArquivoDeCriticasExistenteSoComSobrescrever) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5)});
    std::ofstream(pasta / "SBGR202003.vrt", std::ios::binary) << "anterior\r\n";
    Saida cancelar = validar();
    EXPECT_EQ(cancelar.codigo, 2);
    EXPECT_EQ(cancelar.erros, "confirmação: Arquivo encontrado na base de dados. Deseja continuar? [Cancelar]\n");
    EXPECT_EQ(cancelar.padrao, "Erros: 0; relatório: nenhum\n");
    EXPECT_EQ(lerBytes(pasta / "SBGR202003.vrt"), "anterior\r\n");

    Saida ok = validar({"--sobrescrever"});
    EXPECT_EQ(ok.codigo, 0);
    EXPECT_EQ(lerArquivoTexto(pasta / "SBGR202003.vrt").linhas.size(), 5u);
}

TEST_F(OrbeValidarTeste, FinsAntecipadosSaemDoisComUmaLinhaPorMensagem) {
    struct Caso {
        const char* nome;
        std::vector<std::string> argumentos;  // vazio: a forma usual
        std::function<void(OrbeValidarTeste&)> preparar;
        std::string erros;                     // começo esperado
    };
    const std::vector<Caso> casos = {
        {"sem --mes", {"--pasta", "PASTA", "PLANILHA"}, {},
         "informação: Período de referência do arquivo não preenchido.\n"},
        {"mês 13", {"--pasta", "PASTA", "--mes", "13/2020", "PLANILHA"}, {}, "erro: \"01/13/2020\" não é uma data válida"},
        {"sem vrt4.dll", {}, [](OrbeValidarTeste& t) { std::filesystem::remove(t.pasta / "vrt4.dll"); },
         "informação: A biblioteca de classificação da Concessionária [vrt4.dll] não foi encontrada pelo sistema.\n"},
        {"só o arquivo de trava", {}, [](OrbeValidarTeste& t) { std::ofstream(t.pasta / "~$pesquisa.xlsx") << "x"; },
         "mensagem: A pasta de trabalho PLANILHA está marcada como aberta pelo arquivo de trava PASTA/~$pesquisa.xlsx,"
         " mas nenhum programa a mantém presa."},
        {"planilha que não existe", {"--pasta", "PASTA", "--mes", "03/2020", "PASTA/nao-existe.xlsx"}, {}, "erro: "},
        {"classe II com entrevistas", {}, [](OrbeValidarTeste& t) {
             t.comCodigo("SBSP\r\n");
             gravarXlsx(t.planilha, {{"Pesquisa", {cabecalhoClasse(2), linhaValida(2, "SBSP")}}});
         }, "mensagem: Versão não suportada pelo sistema!\n"},
        {"não é planilha", {}, [](OrbeValidarTeste& t) { std::ofstream(t.planilha, std::ios::trunc) << "texto"; }, "erro: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        comCodigo("SBGR\r\n");
        planilhaV({linhaValida(5)});
        if (caso.preparar) caso.preparar(*this);
        std::vector<std::string> a = caso.argumentos;
        for (std::string& x : a) {
            if (auto p = x.find("PASTA"); p != std::string::npos) x.replace(p, 5, pasta.caminho().string());
            if (x == "PLANILHA") x = planilha.string();
        }
        std::string esperado = caso.erros;
        if (auto p = esperado.find("PLANILHA"); p != std::string::npos) esperado.replace(p, 8, planilha.string());
        if (auto p = esperado.find("PASTA/"); p != std::string::npos) esperado.replace(p, 5, pasta.caminho().string());
        Saida s = a.empty() ? validar() : rodar(a);
        EXPECT_EQ(s.codigo, 2);
        EXPECT_EQ(s.erros.substr(0, esperado.size()), esperado);
        EXPECT_EQ(std::count(s.erros.begin(), s.erros.end(), '\n'), 1);
        EXPECT_EQ(s.padrao.substr(s.padrao.rfind("relatório:")), "relatório: nenhum\n");
        EXPECT_FALSE(std::filesystem::exists(pasta / "SBGR202003.vrt"));
        EXPECT_FALSE(std::filesystem::exists(pasta / "SBGRhvl032020.html"));
        std::filesystem::remove(pasta / "~$pesquisa.xlsx");
        std::filesystem::remove(pasta / "vrt4.dll");
        escreverListas(pasta.caminho());
    }
}

TEST_F(OrbeValidarTeste, ClasseIISoComCabecalhoCompleta) {
    comCodigo("SBSP\r\n");
    gravarXlsx(planilha, {{"Pesquisa", {cabecalhoClasse(2)}}});
    Saida s = validar();
    EXPECT_EQ(s.codigo, 0) << s.erros;
    EXPECT_EQ(lerArquivoTexto(pasta / "SBSP202003.vrt").linhas.at(2), "1");
}

TEST_F(OrbeValidarTeste, MilLinhasContadasComPontoDeMilhar) {
    comCodigo("SBGR\r\n");
    std::vector<std::vector<std::string>> entrevistas(1233, linhaValida(5));
    entrevistas.back()[static_cast<std::size_t>(posicao(5, "idade") - 1)] = "abc";
    planilhaV(entrevistas);
    Saida s = validar();
    EXPECT_EQ(s.codigo, 1);
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    EXPECT_EQ(linhas.at(2), "1.234");
    EXPECT_EQ(linhas.at(4), "1");
    EXPECT_NE(linhas.at(5).find(";1.234;IDADE;"), std::string::npos);
    EXPECT_NE(lerBytes(pasta / "SBGRhvl032020.html").find("\r\n1.234</b></li>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orbe::teste
