// Cada fim de execução antes da conclusão: a mensagem, o que fica na grade, o que não é
// gravado, o cursor e a barra de progresso, a pasta de trabalho solta.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>

#include "base/erro.h"
#include "cenario_execucao.h"
#include "tests/apoio/arquivos.h"

namespace orbe::teste {
namespace {


bool nadaGravado(const Cenario& c) {
    for (const auto& entrada : std::filesystem::directory_iterator(c.pasta.caminho())) {
        std::string ext = entrada.path().extension().string();
        if (ext == ".vrt" || ext == ".html" || ext == ".csv" || ext == ".jpg") return false;
    }
    return true;
}

bool cursorMudou(const Cenario& c) {
    for (const Evento& e : c.janela.eventos)
        if (e.tipo == "cursor") return true;
    return false;
}

struct FimAntesDeAbrir {
    const char* nome;
    std::function<void(Cenario&)> preparar;
    const char* tipo;
    std::string texto;  // início da mensagem
    bool gradeEsvaziada;
};

TEST(FimDaExecucao, AntesDeAbrirAPastaNadaEGravadoNemAberto) {
    const std::string naoClassificado =
        "Sua Concessionária não foi encontrada pelo sistema na biblioteca de classificação [vrt_4.dll].";
    const std::vector<FimAntesDeAbrir> casos = {
        {"mês não digitado", [](Cenario& c) { c.janela.mes = "  /    "; }, "informacao",
         "Período de referência do arquivo não preenchido.", false},
        {"sem vrt4.dll", [](Cenario& c) { std::filesystem::remove(c.pasta / "vrt4.dll"); }, "informacao",
         "A biblioteca de classificação da Concessionária [vrt4.dll] não foi encontrada pelo sistema.", true},
        {"aeroporto fora da lista", [](Cenario& c) { c.janela.codigo = "SBKP"; }, "informacao", naoClassificado, true},
        {"código em minúsculas", [](Cenario& c) { c.janela.codigo = "sbgr"; }, "informacao", naoClassificado, true},
        {"código com branco", [](Cenario& c) { c.janela.codigo = "SBGR "; }, "informacao", naoClassificado, true},
        {"código curto", [](Cenario& c) { c.janela.codigo = "SBG"; }, "informacao", naoClassificado, true},
        {"classe 8", [](Cenario& c) { c.janela.codigo = "SBXX"; }, "informacao", naoClassificado, true},
        {"classe que não é algarismo", [](Cenario& c) { c.janela.codigo = "SBZZ"; }, "erro",
         "A linha \"SBZZ;x\" da biblioteca de classificação", true},
        {"planilha não escolhida", [](Cenario& c) { c.janela.planilha.clear(); }, "informacao",
         "Nenhuma planilha foi selecionada.", true},
        {"mês 13", [](Cenario& c) { c.janela.mes = "13/2020"; }, "erro", "\"01/13/2020\" não é uma data válida", true},
        {"mês em branco com ano", [](Cenario& c) { c.janela.mes = "  /2020"; }, "erro", "\"01/  /2020\" não é uma data válida", true},
        {"arquivo de críticas existe e Cancelar",
         [](Cenario& c) {
             std::ofstream(c.pasta / "SBGR202003.vrt", std::ios::binary) << "antigo\r\n";
             c.janela.respostaConfirmacao = false;
         },
         "confirmacao", "Arquivo encontrado na base de dados. Deseja continuar?", true},
        {"só o arquivo de trava ao lado",
         [](Cenario& c) { std::ofstream(c.pasta / ".~lock.pesquisa.xlsx#") << "trava"; }, "simples",
         "A pasta de trabalho " + (std::filesystem::path("PASTA") / "pesquisa.xlsx").string() +
             " está marcada como aberta pelo arquivo de trava " +
             (std::filesystem::path("PASTA") / ".~lock.pesquisa.xlsx#").string() +
             ", mas nenhum programa a mantém presa.",
         true},
        {"código com barra", [](Cenario& c) {
             std::ofstream(c.pasta / "vrt4.dll", std::ios::binary) << "S/GR;5\r\n";
             c.janela.codigo = "S/GR";
         }, "erro", "O código do aeroporto \"S/GR\" não serve para nome de arquivo", true},
    };
    for (const FimAntesDeAbrir& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 2);
        c.janela.gradeValor.definirCelula(1, 1, "antiga");
        c.janela.gradeValor.definirCelula(2, 7, "oculta");
        caso.preparar(c);
        std::string esperado = caso.texto;
        for (auto p = esperado.find("PASTA"); p != std::string::npos; p = esperado.find("PASTA"))
            esperado.replace(p, 5, c.pasta.caminho().string());

        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

        std::vector<Evento> m = c.janela.mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, caso.tipo);
        EXPECT_EQ(m[0].texto.substr(0, esperado.size()), esperado);
        EXPECT_FALSE(c.estado->aberta);
        EXPECT_FALSE(cursorMudou(c));
        EXPECT_TRUE(c.janela.abertos.empty());
        EXPECT_EQ(c.janela.gradeValor.celula(1, 1), caso.gradeEsvaziada ? "" : "antiga");
        EXPECT_EQ(c.janela.gradeValor.celula(2, 7), caso.gradeEsvaziada ? "" : "oculta");
        EXPECT_EQ(c.janela.erros, -1);  // ierros só muda depois da contagem
        if (std::string(caso.nome) == "arquivo de críticas existe e Cancelar")
            EXPECT_EQ(lerBytes(c.pasta / "SBGR202003.vrt"), "antigo\r\n");
        else
            EXPECT_TRUE(nadaGravado(c));
    }
}

#ifndef _WIN32  // a trava de registro é do POSIX (no Windows: tests/base/sistema_windows_test.cpp)
// A pasta presa de fato dá a mensagem de sempre; só o arquivo de trava, uma que o nomeia e diz
// quem o criou, para o usuário saber o que fechar ou apagar.
TEST(FimDaExecucao, PastaEmUsoDizSeFoiSoOArquivoDeTrava) {
    Cenario c;
    c.planilhaClasse(5, 1);
    const auto trava = c.pasta / ".~lock.pesquisa.xlsx#";
    std::ofstream(trava) << ",maria,estacao01,15.03.2020 10:30,file:///home/maria/.config/libreoffice/4;\n";
    const std::string planilha = c.janela.planilha.string();
    {
        // Outro programa segura a pasta (trava de registro por descrição aberta).
        const int fd = ::open(planilha.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock registro {};
        registro.l_type = F_WRLCK;
        registro.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &registro), 0);
        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);
        ::close(fd);
    }
    EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);
    const std::vector<Evento> m = c.janela.mensagens();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].tipo, "simples");
    EXPECT_EQ(m[0].texto, "A pasta de trabalho " + planilha +
                              " encontra-se aberta em outro programa. Por favor feche o arquivo.");
    EXPECT_EQ(m[1].tipo, "simples");
    EXPECT_EQ(m[1].texto,
              "A pasta de trabalho " + planilha + " está marcada como aberta pelo arquivo de trava " +
                  trava.string() +
                  " (criado por maria no computador estacao01 em 15/03/2020 10:30), mas nenhum"
                  " programa a mantém presa. Se ela estiver aberta em outro programa, feche-a; se"
                  " não estiver, apague o arquivo de trava, que sobrou de um programa encerrado"
                  " sem fechá-la.");
    EXPECT_FALSE(c.estado->aberta);
    EXPECT_TRUE(nadaGravado(c));
}
#endif

TEST(FimDaExecucao, ArquivoDeCriticasExistenteComOkESubstituido) {
    Cenario c;
    c.planilhaClasse(5, 1);
    std::ofstream(c.pasta / "SBGR202003.vrt", std::ios::binary) << "antigo\r\n1\r\n2\r\n3\r\n4\r\n;;;;;x\r\n";
    ASSERT_EQ(c.executar(), ResultadoExecucao::ConcluidaSemCriticas);
    EXPECT_EQ(c.janela.mensagens().size(), 1u);
    EXPECT_EQ(c.arquivoCriticas(),
              (std::vector<std::string>{kCodigoAbc, "05/04/2020 10:20:30", "2", "03/2020", "0"}));
}

// Os fins com a pasta aberta: ela é solta, o cursor volta, a barra some, nada é gravado.
void conferirFimComPastaAberta(const Cenario& c) {
    EXPECT_TRUE(c.estado->aberta);
    EXPECT_TRUE(c.estado->fechada);
    EXPECT_FALSE(c.janela.cursorEspera);
    EXPECT_FALSE(c.janela.progressoMostrado);
    EXPECT_FALSE(std::filesystem::exists(c.pasta / "SBGR202003.vrt"));
    EXPECT_FALSE(std::filesystem::exists(c.pasta / "SBGRhvl032020.html"));
    EXPECT_TRUE(c.janela.abertos.empty());
}

TEST(FimDaExecucao, ClasseIIComEntrevistasERecusada) {
    Cenario c;
    c.janela.codigo = "SBSP";
    c.planilhaClasse(2, 30);
    c.planilhas.front().linhas[0][0] = "errado";  // a crítica de cabeçalho se perde
    c.janela.gradeValor.definirCelula(1, 1, "antiga");

    EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

    std::vector<Evento> m = c.janela.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].tipo, "simples");
    EXPECT_EQ(m[0].texto, "Versão não suportada pelo sistema!");
    conferirFimComPastaAberta(c);
    EXPECT_FALSE(std::filesystem::exists(c.pasta / "SBSP202003.vrt"));
    EXPECT_TRUE(c.estado->copiasCsv.empty());
    EXPECT_EQ(c.janela.gradeValor.celula(1, 1), "");
    EXPECT_EQ(c.janela.erros, 1);
}

TEST(FimDaExecucao, ClasseIISoComCabecalhoCompleta) {
    Cenario c;
    c.janela.codigo = "SBSP";
    c.planilhaClasse(2, 0);
    c.planilhas.front().linhas[0][51] = "NOTA_GERAL";  // maiúsculas batem

    EXPECT_EQ(c.executar(), ResultadoExecucao::ConcluidaSemCriticas);

    EXPECT_TRUE(c.janela.mensagens().empty());
    EXPECT_EQ(lerArquivoTexto(c.pasta / "SBSP202003.vrt").linhas,
              (std::vector<std::string>{kCodigoAbc, "05/04/2020 10:20:30", "1", "03/2020", "0"}));
    EXPECT_TRUE(std::filesystem::exists(c.pasta / "SBSPhvl032020.html"));
    EXPECT_EQ(c.estado->copiasCsv.size(), 1u);
}

TEST(FimDaExecucao, CelulaIlegivelEncerraComErroEmQualquerPassada) {
    struct Caso {
        const char* nome;
        std::pair<int, int> celula;
    };
    const Caso casos[] = {
        {"na contagem de linhas", {3, 34}},
        {"no cabeçalho", {1, 40}},
        {"no laço das linhas", {2, 40}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 3);
        c.celulaComFalha = caso.celula;
        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);
        std::vector<Evento> m = c.janela.mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_NE(m[0].texto.find("corrompido"), std::string::npos);
        conferirFimComPastaAberta(c);
    }
}

TEST(FimDaExecucao, FalhaAoAbrirAPastaDeTrabalho) {
    Cenario c;
    ExecucaoValidacao execucao(c.janela, c.pasta.caminho(), c.relogio, [](const std::filesystem::path&) -> std::unique_ptr<planilha::PastaTrabalho> {
        throw Erro("O arquivo não é uma pasta de trabalho que o sistema consiga ler.");
    });
    EXPECT_EQ(execucao.executar(), ResultadoExecucao::Encerrada);
    ASSERT_EQ(c.janela.mensagens().size(), 1u);
    EXPECT_EQ(c.janela.mensagens()[0].tipo, "erro");
    EXPECT_FALSE(c.janela.cursorEspera);
    EXPECT_FALSE(c.janela.progressoMostrado);
    EXPECT_TRUE(nadaGravado(c));
}

// Falta de memória em qualquer passo vira a caixa de erro em português, com o nome da pasta
// de trabalho; nunca o texto cru da exceção.
TEST(FimDaExecucao, FaltaDeMemoriaDaCaixaDeErroEmPortugues) {
    Cenario c;
    c.planilhaClasse(5, 1);
    ExecucaoValidacao execucao(c.janela, c.pasta.caminho(), c.relogio,
                               [](const std::filesystem::path&) -> std::unique_ptr<planilha::PastaTrabalho> {
                                   throw std::bad_alloc();
                               });
    EXPECT_EQ(execucao.executar(), ResultadoExecucao::Encerrada);
    ASSERT_EQ(c.janela.mensagens().size(), 1u);
    const Evento caixa = c.janela.mensagens()[0];
    EXPECT_EQ(caixa.tipo, "erro");
    EXPECT_EQ(caixa.texto, "Memória insuficiente para validar a pasta de trabalho \"" + c.janela.planilha.string() +
                               "\": feche outros programas e tente de novo.");
    EXPECT_FALSE(c.janela.cursorEspera);
    EXPECT_TRUE(nadaGravado(c));
}

TEST(FimDaExecucao, CopiaCsvQueFalhaDeixaAsFeitasENaoGravaCriticas) {
    Cenario c;
    c.planilhaClasse(5, 1);
    c.planilhas.push_back(PlanilhaFalsa{"Plan2", {}});
    c.planilhas.push_back(PlanilhaFalsa{"Plan3", {}});
    c.csvComFalha = 2;
    EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);
    EXPECT_EQ(c.janela.mensagens().at(0).tipo, "erro");
    EXPECT_TRUE(std::filesystem::exists(c.pasta / "SBGR_2020_ 03_RESULTADOVRT.csv"));
    EXPECT_FALSE(std::filesystem::exists(c.pasta / "Plan3.csv"));
    conferirFimComPastaAberta(c);
}

TEST(FimDaExecucao, PastaDeTrabalhoSumidaAntesDoCodigo) {
    // Apagada logo depois de aberta: a pasta no caminho já não é a validada; erro e nada gravado.
    Cenario c;
    c.planilhaClasse(5, 1);
    std::filesystem::path planilha = c.janela.planilha;
    ExecucaoValidacao execucao(c.janela, c.pasta.caminho(), c.relogio, [&](const std::filesystem::path&) {
        auto p = std::make_unique<PastaFalsa>(c.planilhas, c.estado);
        std::filesystem::remove(planilha);
        return p;
    });
    const ResultadoExecucao resultado = execucao.executar();
#ifdef _WIN32
    // O wine deixa o arquivo apagado visível, sem marca de remoção pendente, até a última alça
    // fechar; no Windows a abertura pelo nome já falha e a alça aberta diz que ele sai.
    if (teste::sobWine() && resultado != ResultadoExecucao::Encerrada)
        GTEST_SKIP() << "o wine não mostra a remoção pendente de um arquivo aberto";
#endif
    EXPECT_EQ(resultado, ResultadoExecucao::Encerrada);
    EXPECT_EQ(c.janela.mensagens().at(0).tipo, "erro");
    EXPECT_FALSE(std::filesystem::exists(c.pasta / "SBGR202003.vrt"));
    EXPECT_FALSE(c.janela.cursorEspera);
}

TEST(FimDaExecucao, ArquivoDeCriticasNaCodificacaoDaClassificacao) {
    Cenario c;
    c.planilhaClasse(5, 1);
    std::ofstream(c.pasta / "vrt4.dll", std::ios::binary) << "\xEF\xBB\xBFSBGR;5\r\n";
    ASSERT_EQ(c.executar(), ResultadoExecucao::ConcluidaSemCriticas);
    std::string bytes = lerBytes(c.pasta / "SBGR202003.vrt");
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(lerArquivoTexto(c.pasta / "SBGR202003.vrt").linhas.at(4), "0");
}

}  // namespace
}  // namespace orbe::teste
