// orbe-validar de ponta a ponta: o executável construído, sobre .xlsx montados no teste.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/planilha_xlsx.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/regional.h"
#include "results/arquivo_criticas.h"
#include "base/sistema.h"
#include "sheet/pasta_trabalho.h"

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

// O código como qualquer ferramenta de MD5 o daria: os 20 primeiros algarismos, em maiúsculas.
std::string codigoPeloMd5sum(const std::filesystem::path& arquivo) {
    std::unique_ptr<FILE, int (*)(FILE*)> md5sum(::popen(("md5sum " + entreAspas(arquivo.string())).c_str(), "r"), ::pclose);
    char digitos[21] = {};
    if (!md5sum || std::fread(digitos, 1, 20, md5sum.get()) != 20) return "md5sum falhou";
    std::string codigo(digitos);
    for (char& c : codigo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return codigo;
}

// A última linha de uma execução que parou antes do fim: nada que se leia como "0 erros".
const std::string kNaoConcluida = "Validação não concluída: a execução parou antes do fim.\n";

class OrbeValidarTeste : public ::testing::Test {
public:
    void SetUp() override {
        escreverListas(pasta.caminho());
        planilha = pasta / "pesquisa.xlsx";
    }

    // `ambiente`: variáveis antes do comando ("TMPDIR=..."); `saida`: para onde vai a saída
    // padrão (por omissão o arquivo lido em Saida::padrao).
    Saida rodar(const std::vector<std::string>& argumentos, const std::string& ambiente = {},
                std::string saida = {}) {
        std::string comando = ambiente + " " + entreAspas(ORBE_VALIDAR);
        for (const std::string& a : argumentos) {
            comando += ' ';
            comando += entreAspas(a);
        }
        if (saida.empty()) saida = ">" + entreAspas((saidas / "out").string());
        std::filesystem::remove(saidas / "out");
        comando += " " + saida + " 2>" + entreAspas((saidas / "err").string()) + " </dev/null";
        int estado = std::system(comando.c_str());
        Saida s;
        s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        if (std::filesystem::exists(saidas / "out")) s.padrao = lerBytes(saidas / "out");
        s.erros = lerBytes(saidas / "err");
        return s;
    }

    // A forma usual: pasta, mês 03/2020 e a planilha.
    Saida validar(std::vector<std::string> extras = {}, const std::string& ambiente = {}, const std::string& saida = {}) {
        std::vector<std::string> a = {"--pasta", pasta.caminho().string(), "--mes", "03/2020"};
        a.insert(a.end(), extras.begin(), extras.end());
        a.push_back(planilha.string());
        return rodar(a, ambiente, saida);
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
    EXPECT_EQ(s.padrao.substr(s.padrao.rfind("Erros:")),
              "Erros: 0; relatório: " + (programa / "SBGRhvl032020.html").string() + "\n");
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
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0].size(), 20u);
    EXPECT_EQ(linhas[0].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // O código vem também na saída, antes da linha de resumo, e é o do MD5 da planilha.
    EXPECT_EQ(s.padrao, "Código de validação: ORBE-" + linhas[0] + "\n" + resumo(0));
    EXPECT_EQ(linhas[0], codigoPeloMd5sum(planilha));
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
    EXPECT_EQ(s.padrao, "Críticas por campo:\n  GENERO  1\n" + resumo(1));
    std::vector<std::string> linhas = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 6u);
    EXPECT_EQ(utf8DeWin1252(linhas[5]), "15/03/2020;09:30;Maria Souza;3;GENERO;Valor [Z] não esperado para sexo.");
    // Uma crítica só já basta para não haver código de validação: nem no arquivo, nem no
    // relatório, nem no JSON.
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(lerBytes(pasta / "SBGRhvl032020.html").find("<h1>ORBE-"), std::string::npos);
    const auto doc = nlohmann::json::parse(validar({"--json", "--sobrescrever"}).padrao);
    EXPECT_EQ(doc.at("erros"), 1);
    EXPECT_TRUE(doc.at("codigoValidacao").is_null());
    EXPECT_EQ(lerArquivoTexto(pasta / "SBGR202003.vrt").linhas.at(0), "");
}

TEST_F(OrbeValidarTeste, ArquivoDeCriticasExistenteSoComSobrescrever) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5)});
    std::ofstream(pasta / "SBGR202003.vrt", std::ios::binary) << "anterior\r\n";
    Saida cancelar = validar();
    EXPECT_EQ(cancelar.codigo, 2);
    EXPECT_EQ(cancelar.erros, "confirmação: Arquivo encontrado na base de dados. Deseja continuar? [Cancelar]\n");
    EXPECT_EQ(cancelar.padrao, kNaoConcluida);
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
        EXPECT_EQ(s.padrao, kNaoConcluida);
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

// ---- A tabela por campo, o JSON e a planilha marcada ----

std::string& em(std::vector<std::string>& linha, const char* coluna) {
    return linha.at(static_cast<std::size_t>(posicao(5, coluna) - 1));
}

TEST_F(OrbeValidarTeste, TabelaPorCampoMaiorPrimeiroAntesDaLinhaDeResumo) {
    comCodigo("SBGR\r\n");
    std::vector<std::vector<std::string>> e(3, linhaValida(5));
    em(e[0], "genero") = "Z";
    em(e[1], "genero") = "Y";
    em(e[2], "empresa_aerea") = "XYZ";
    // A crítica do cabeçalho leva o nome que o usuário escreveu, acentos inclusive: a coluna
    // se alinha por caracteres, não por bytes.
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    linhas[0][1] = "Itém";
    for (auto& l : e) linhas.push_back(l);
    gravarXlsx(planilha, {{"Pesquisa", linhas}});
    Saida s = validar();
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.padrao, "Críticas por campo:\n"
                        "  GENERO         2\n"
                        "  EMPRESA_AEREA  1\n"
                        "  ITéM           1\n" +
                            resumo(4));
}

using Json = nlohmann::json;

// Os textos do JSON voltam ao arquivo de críticas pelo mesmo registro que a execução grava.
std::string registroDoJson(const Json& c) {
    auto w = [&](const char* nome) { return win1252DeUtf8(c.at(nome).get<std::string>()); };
    return linhaCritica({w("data"), w("hora"), w("pesquisador"), regional::formatarMilhar(c.at("linha").get<int>()),
                         w("campo"), w("critica")});
}

TEST_F(OrbeValidarTeste, JsonTemAsCriticasDoArquivoComAspasQuebrasEAcentos) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> cab = cabecalhoClasse(5);
    cab[1] = "Itém \"9\"";
    std::vector<std::vector<std::string>> e(3, linhaValida(5));
    em(e[0], "nome_pesq") = "José \"Zé\"\nD'Ávila";
    em(e[0], "genero") = "Z\"ã";
    em(e[2], "empresa_aerea") = "X\\Y\tZ";
    std::vector<std::vector<std::string>> linhas = {cab};
    for (auto& l : e) linhas.push_back(l);
    gravarXlsx(planilha, {{"Pesquisa", linhas}});

    Saida s = validar({"--json"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.erros, "");
    const Json doc = Json::parse(s.padrao);  // um documento só: nada antes nem depois
    const std::vector<std::string> arquivo = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    EXPECT_EQ(doc.at("aeroporto"), "SBGR");
    EXPECT_EQ(doc.at("mes"), "03/2020");
    EXPECT_EQ(doc.at("planilha"), planilha.string());
    EXPECT_EQ(doc.at("linhas"), 4);
    EXPECT_EQ(doc.at("erros"), 3);
    EXPECT_TRUE(doc.at("codigoValidacao").is_null());
    EXPECT_EQ(doc.at("relatorio"), (pasta / "SBGRhvl032020.html").string());

    const Json& criticas = doc.at("criticas");
    ASSERT_EQ(criticas.size() + kLinhasCabecalhoCriticas, arquivo.size());
    for (std::size_t i = 0; i < criticas.size(); ++i)
        EXPECT_EQ(registroDoJson(criticas[i]), arquivo[i + kLinhasCabecalhoCriticas]) << i;
    EXPECT_EQ(criticas[0].at("celula"), "B1");
    EXPECT_EQ(criticas[0].at("valor"), "Itém \"9\"");
    EXPECT_EQ(criticas[1].at("celula"), planilha::referenciaCelula(2, posicao(5, "genero")));
    EXPECT_EQ(criticas[1].at("valor"), "Z\"ã");
    EXPECT_EQ(criticas[1].at("pesquisador"), "José \"Zé\"\nD'Ávila");  // o arquivo tem um branco
    EXPECT_EQ(criticas[2].at("valor"), "X\\Y\tZ");
    EXPECT_EQ(doc.at("criticasPorCampo"), Json::parse(R"([{"campo":"EMPRESA_AEREA","criticas":1},
        {"campo":"GENERO","criticas":1},{"campo":"ITéM \"9\"","criticas":1}])"));  // só a-z sobem
}

TEST_F(OrbeValidarTeste, JsonSemCriticasTrazOCodigoDeValidacao) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5)});
    Saida s = validar({"--json"});
    EXPECT_EQ(s.codigo, 0);
    const Json doc = Json::parse(s.padrao);
    EXPECT_EQ(doc.at("codigoValidacao"), lerArquivoTexto(pasta / "SBGR202003.vrt").linhas.at(0));
    EXPECT_EQ(doc.at("erros"), 0);
    EXPECT_EQ(doc.at("linhas"), 2);
    EXPECT_EQ(doc.at("criticas"), Json::array());
    EXPECT_EQ(doc.at("criticasPorCampo"), Json::array());
}

TEST_F(OrbeValidarTeste, JsonDeUmFimAntecipadoEOErroComOTipoDaCaixa) {
    struct Caso {
        const char* nome;
        std::vector<std::string> argumentos;  // PASTA e PLANILHA trocados
        std::function<void(OrbeValidarTeste&)> preparar;
        int codigo;
        const char* tipo;
        std::string mensagem;  // começo
    };
    const std::vector<Caso> casos = {
        {"confirmação cancelada", {"--pasta", "PASTA", "--mes", "03/2020", "--json", "PLANILHA"},
         [](OrbeValidarTeste& t) { std::ofstream(t.pasta / "SBGR202003.vrt") << "anterior\r\n"; }, 2, "confirmação",
         "Arquivo encontrado na base de dados. Deseja continuar?"},
        {"sem mês", {"--pasta", "PASTA", "--json", "PLANILHA"}, {}, 2, "informação",
         "Período de referência do arquivo não preenchido."},
        {"planilha que não existe", {"--pasta", "PASTA", "--mes", "03/2020", "--json", "PASTA/nao.xlsx"}, {}, 2, "erro",
         "Não foi possível"},
        {"linha de comando", {"--json", "--mes", "3/2020", "PLANILHA"}, {}, 64, "uso", "--mes deve ter"},
        {"sem vrt.dll", {"--pasta", "PASTA", "--json", "PLANILHA"},
         [](OrbeValidarTeste& t) { t.semCodigo(); }, 64, "uso", "PASTA/vrt.dll não existe"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        comCodigo("SBGR\r\n");
        planilhaV({linhaValida(5)});
        std::filesystem::remove(pasta / "SBGR202003.vrt");
        if (caso.preparar) caso.preparar(*this);
        std::vector<std::string> a = caso.argumentos;
        std::string mensagem = caso.mensagem;
        if (auto p = mensagem.find("PASTA"); p != std::string::npos) mensagem.replace(p, 5, pasta.caminho().string());
        for (std::string& x : a) {
            if (auto p = x.find("PASTA"); p != std::string::npos) x.replace(p, 5, pasta.caminho().string());
            if (x == "PLANILHA") x = planilha.string();
        }
        Saida s = rodar(a);
        EXPECT_EQ(s.codigo, caso.codigo);
        const Json doc = Json::parse(s.padrao);
        ASSERT_EQ(doc.size(), 1u);
        EXPECT_EQ(doc.at("erro").size(), 2u);
        EXPECT_EQ(doc.at("erro").at("tipo"), caso.tipo);
        EXPECT_EQ(doc.at("erro").at("mensagem").get<std::string>().substr(0, mensagem.size()), mensagem);
        EXPECT_FALSE(s.erros.empty());  // a saída de erro continua dizendo o que houve
    }
}

TEST_F(OrbeValidarTeste, MarcarGravaACopiaERecusaDestinosQueNaoServem) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> ruim = linhaValida(5);
    em(ruim, "genero") = "Z";
    planilhaV({linhaValida(5), ruim});
    const std::string original = lerBytes(planilha);

    Saida s = validar({"--marcar", (saidas / "marcada.xlsx").string()});
    EXPECT_EQ(s.codigo, 1) << s.erros;
    auto copia = planilha::abrirPastaTrabalho(saidas / "marcada.xlsx");
    EXPECT_EQ(copia->quantidadePlanilhas(), 3);
    EXPECT_EQ(std::string(copia->texto(3, posicao(5, "genero"))), "Z");

    // Sobre a própria planilha (também por outro caminho) ou com outra extensão: nada roda.
    const std::string outroCaminho = (pasta.caminho() / "." / planilha.filename()).string();
    for (const std::string& destino : {planilha.string(), outroCaminho, (saidas / "m.xls").string()}) {
        SCOPED_TRACE(destino);
        std::filesystem::remove(pasta / "SBGR202003.vrt");
        Saida recusada = validar({"--marcar", destino});
        EXPECT_EQ(recusada.codigo, 64);
        EXPECT_NE(recusada.erros.find("--marcar"), std::string::npos) << recusada.erros;
        EXPECT_FALSE(std::filesystem::exists(pasta / "SBGR202003.vrt"));
    }
    EXPECT_EQ(lerBytes(planilha), original);

    EXPECT_EQ(lerBytes(planilha), original);
}

// Um destino que não aceita a cópia é achado antes do primeiro arquivo da execução: nem o
// arquivo de críticas nem o relatório mudam.
TEST_F(OrbeValidarTeste, MarcarComDestinoImpossivelNaoGravaNada) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> ruim = linhaValida(5);
    em(ruim, "genero") = "Z";
    planilhaV({linhaValida(5), ruim});
    std::filesystem::create_directories(saidas / "pasta.xlsx");
    ASSERT_EQ(::mkfifo((saidas / "canal.xlsx").c_str(), 0600), 0);
    escreverBytes(saidas / "so_leitura.xlsx", "antes");
    std::filesystem::permissions(saidas / "so_leitura.xlsx", std::filesystem::perms::owner_read);
    const struct {
        const char* nome;
        std::filesystem::path destino;
        const char* motivo;
    } casos[] = {
        {"pasta inexistente", saidas / "nao" / "m.xlsx", "não encontrad"},
        {"uma pasta no lugar", saidas / "pasta.xlsx", "é uma pasta"},
        {"um canal (FIFO)", saidas / "canal.xlsx", "canal"},
        {"somente leitura", saidas / "so_leitura.xlsx", "somente leitura"},
        {"nome longo demais", saidas / (std::string(300, 'n') + ".xlsx"), "longo"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        escreverBytes(pasta / "SBGR202003.vrt", "anterior\r\n");
        Saida s = validar({"--sobrescrever", "--marcar", caso.destino.string()});
        EXPECT_EQ(s.codigo, 2);
        EXPECT_NE(s.erros.find("Não foi possível gravar o arquivo"), std::string::npos) << s.erros;
        EXPECT_NE(s.erros.find(caso.motivo), std::string::npos) << s.erros;
        EXPECT_EQ(lerBytes(pasta / "SBGR202003.vrt"), "anterior\r\n");
        EXPECT_FALSE(std::filesystem::exists(pasta / "SBGRhvl032020.html"));
    }
    EXPECT_EQ(lerBytes(saidas / "so_leitura.xlsx"), "antes");
}

// Uma cópia morta no meio deixou o temporário ao lado do destino: a próxima execução que grava
// ali o apaga; o de uma gravação viva e os arquivos de outros programas ficam.
TEST_F(OrbeValidarTeste, MarcarApagaOsTemporariosAbandonadosDaPastaDoDestino) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5)});
    const auto abandonado = saidas / ".velha.xlsx.0123456789abcdef.orbe.tmp";
    const auto deOutroTipo = saidas / ".relatorio.html.0123456789abcdef.orbe.tmp";
    const auto nomeAntigo = saidas / ".velha.xlsx.tmp0123abcd";
    for (const auto& p : {abandonado, deOutroTipo, nomeAntigo}) escreverBytes(p, "x");
    std::error_code erro;
    sistema::ArquivoTemporario vivo(saidas / ".viva.xlsx.fedcba9876543210.orbe.tmp", erro);
    ASSERT_FALSE(erro);

    Saida s = validar({"--marcar", (saidas / "m.xlsx").string()});
    EXPECT_EQ(s.codigo, 0) << s.erros;
    EXPECT_FALSE(std::filesystem::exists(abandonado));
    EXPECT_TRUE(std::filesystem::exists(vivo.caminho()));
    EXPECT_TRUE(std::filesystem::exists(deOutroTipo));
    EXPECT_TRUE(std::filesystem::exists(nomeAntigo));
    EXPECT_TRUE(std::filesystem::exists(saidas / "m.xlsx"));
}

// A saída padrão com --json é sempre um documento inteiro, ou o código e a saída de erro dizem
// que ela não pôde ser escrita.
TEST_F(OrbeValidarTeste, JsonInteiroOuSaidaQueDizQueNaoEscreveu) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> ruim = linhaValida(5);
    em(ruim, "genero") = "Z";
    planilhaV({ruim});

    Saida semPasta = rodar({"--pasta", (saidas / "nao").string(), "--mes", "03/2020", "--json", planilha.string()});
    EXPECT_EQ(semPasta.codigo, 64);
    EXPECT_EQ(Json::parse(semPasta.padrao).at("erro").at("tipo"), "uso") << semPasta.padrao;

    // O temporário das críticas vai para TMPDIR; sem ele, um documento de erro só.
    Saida semTemporario = validar({"--json"}, "TMPDIR=" + entreAspas((saidas / "nao").string()));
    EXPECT_EQ(semTemporario.codigo, 2);
    const Json erro = Json::parse(semTemporario.padrao);
    EXPECT_NE(erro.at("erro").at("mensagem").get<std::string>().find((saidas / "nao").string()), std::string::npos)
        << semTemporario.padrao;

    for (const char* saida : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(saida);
        Saida perdida = validar({"--json", "--sobrescrever"}, {}, saida);
        EXPECT_EQ(perdida.codigo, 2);
        EXPECT_NE(perdida.erros.find("não foi possível escrever na saída padrão"), std::string::npos) << perdida.erros;
    }
    Saida humana = validar({"--sobrescrever"}, {}, ">/dev/full");
    EXPECT_EQ(humana.codigo, 2);
}

// O documento é o que a biblioteca escreveria (sem as quebras entre as críticas), byte a byte,
// e o mesmo em qualquer saída: arquivo novo, arquivo aberto para acrescentar, cano.
TEST_F(OrbeValidarTeste, JsonDaBibliotecaEmQualquerSaida) {
    comCodigo("SBGR\r\n");
    std::vector<std::string> cab = cabecalhoClasse(5);
    cab[1] = "Itém \"9\"\\";
    std::vector<std::vector<std::string>> linhas = {cab};
    for (int i = 0; i < 30; ++i) {
        std::vector<std::string> e = linhaValida(5);
        em(e, "nome_pesq") = "José \"Zé\"\r\nD'Ávila\t" + std::to_string(i);
        em(e, "genero") = i % 2 ? "Z\"ã\\" : "東京";
        linhas.push_back(std::move(e));
    }
    gravarXlsx(planilha, {{"Pesquisa", linhas}});

    const Saida arquivo = validar({"--json", "--sobrescrever"});
    ASSERT_EQ(arquivo.codigo, 1) << arquivo.erros;
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(arquivo.padrao);
    ASSERT_EQ(doc.at("criticas").size(), 31u);
    std::string semQuebras = arquivo.padrao;
    std::erase(semQuebras, '\n');
    EXPECT_EQ(semQuebras, doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // Uma crítica por linha, entre "[" e "]".
    EXPECT_EQ(std::count(arquivo.padrao.begin(), arquivo.padrao.end(), '\n'), 31 + 2);
    EXPECT_NE(arquivo.padrao.find("\"criticas\":[\n{\"linha\":1,"), std::string::npos);
    EXPECT_NE(arquivo.padrao.find("}\n],\"criticasPorCampo\""), std::string::npos);

    const Saida acrescentada = validar({"--json", "--sobrescrever"}, {}, ">>" + entreAspas((saidas / "out").string()));
    EXPECT_EQ(acrescentada.codigo, 1);
    EXPECT_TRUE(acrescentada.padrao == arquivo.padrao) << acrescentada.padrao.substr(0, 300);

    std::string comando = entreAspas(ORBE_VALIDAR);
    for (const std::string& a : {std::string("--pasta"), pasta.caminho().string(), std::string("--mes"),
                                 std::string("03/2020"), std::string("--json"), std::string("--sobrescrever"),
                                 planilha.string()})
        comando += " " + entreAspas(a);
    std::FILE* cano = ::popen((comando + " 2>/dev/null </dev/null").c_str(), "r");
    ASSERT_NE(cano, nullptr);
    std::string peloCano;
    char bloco[4096];
    while (const std::size_t n = std::fread(bloco, 1, sizeof bloco, cano)) peloCano.append(bloco, n);
    const int estado = ::pclose(cano);
    EXPECT_EQ(WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, 1);
    EXPECT_TRUE(peloCano == arquivo.padrao) << peloCano.substr(0, 300);
}

// ---- --conferir ----

// Os nomes e as horas de tudo o que está sob `raiz`: o que --conferir não pode mudar.
std::map<std::string, std::filesystem::file_time_type> retrato(const std::filesystem::path& raiz) {
    std::map<std::string, std::filesystem::file_time_type> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) r[e.path().string()] = e.last_write_time();
    return r;
}

TEST_F(OrbeValidarTeste, ConferirDizDeCadaArquivoSeOsBytesDaoOCodigo) {
    comCodigo("SBGR\r\n");
    planilhaV({linhaValida(5)});
    ASSERT_EQ(validar().codigo, 0);
    const std::string codigo = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas.at(0);
    const std::string bytes = lerBytes(planilha);
    const auto envio = saidas / "envio";
    std::filesystem::create_directory(envio);
    const auto certo = envio / ("SBGR_032020_ORBE-" + codigo + ".xlsx");
    const auto alterado = envio / ("ORBE-" + codigo + ".xlsx");
    const auto semCodigo = envio / "pesquisa.xlsx";
    escreverBytes(certo, bytes);
    escreverBytes(alterado, bytes + " ");  // salva de novo depois de validada
    escreverBytes(semCodigo, bytes);

    const struct {
        const char* nome;
        std::vector<std::filesystem::path> arquivos;
        int codigo;
        std::string padrao;
        std::string erros;  // começo esperado
    } casos[] = {
        {"confere", {certo}, 0, "confere: " + certo.string() + " (ORBE-" + codigo + ")\n", ""},
        {"não confere", {alterado}, 1,
         "não confere: " + alterado.string() + " (o nome traz ORBE-" + codigo + "; os bytes dão ORBE-" +
             codigoPeloMd5sum(alterado) + ")\n", ""},
        {"sem código", {semCodigo}, 1, "sem código: " + semCodigo.string(), ""},
        {"não existe", {envio / ("ORBE-" + codigo + " (2).xlsx")}, 2, "", "erro: "},
        {"uma pasta", {saidas / ("ORBE-" + codigo)}, 2, "", "erro: "},
        // Todos são conferidos; o pior resultado dá a saída.
        {"certo e alterado", {certo, alterado, certo}, 1, "confere: ", ""},
        {"ilegível entre os outros", {alterado, envio / ("ORBE-" + codigo + " (2).xlsx"), certo}, 2, "não confere: ",
         "erro: "},
    };
    std::filesystem::create_directory(saidas / ("ORBE-" + codigo));
    // Sem --pasta e com uma pasta do usuário vazia: nada da pasta do programa é lido nem criado.
    PastaTemporaria casa;
    const std::string ambiente = "HOME=" + entreAspas(casa.caminho().string()) +
                                 " XDG_DATA_HOME=" + entreAspas((casa / "dados").string());
    const auto antes = retrato(pasta.caminho());
    const auto envioAntes = retrato(envio);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<std::string> argumentos = {"--conferir"};
        for (const auto& a : caso.arquivos) argumentos.push_back(a.string());
        Saida s = rodar(argumentos, ambiente);
        EXPECT_EQ(s.codigo, caso.codigo) << s.padrao << s.erros;
        EXPECT_EQ(s.padrao.substr(0, caso.padrao.size()), caso.padrao);
        EXPECT_EQ(std::count(s.padrao.begin(), s.padrao.end(), '\n') + std::count(s.erros.begin(), s.erros.end(), '\n'),
                  static_cast<std::ptrdiff_t>(caso.arquivos.size()));
        EXPECT_EQ(s.erros.substr(0, caso.erros.size()), caso.erros);
        if (caso.erros.empty()) {
            EXPECT_EQ(s.erros, "");
        }
    }
    EXPECT_EQ(retrato(pasta.caminho()), antes);
    EXPECT_EQ(retrato(envio), envioAntes);
    EXPECT_TRUE(std::filesystem::is_empty(casa.caminho()));

    // Só arquivos: as opções da validação não se combinam com --conferir.
    for (const std::vector<std::string>& errada : {std::vector<std::string>{"--conferir"},
                                                   {"--conferir", "--pasta", pasta.caminho().string(), certo.string()},
                                                   {"--mes", "03/2020", "--conferir", certo.string()}}) {
        Saida s = rodar(errada, ambiente);
        EXPECT_EQ(s.codigo, 64) << s.erros;
        EXPECT_NE(s.erros.find("Uso: orbe-validar"), std::string::npos);
    }
}

}  // namespace
}  // namespace orbe::teste
