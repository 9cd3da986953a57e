// Os nomes dos arquivos que a execução grava: nenhuma cópia CSV substitui outra da mesma
// execução nem a própria pasta de trabalho, e um nome de planilha ou um código que não serve
// para nome de arquivo encerra a execução antes de gravar qualquer coisa.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/sistema.h"
#include "run/copias_csv.h"
#include "cenario_execucao.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

std::string repetido(std::string_view texto, int vezes) {
    std::string r;
    for (int i = 0; i < vezes; ++i) r += texto;
    return r;
}

// O nome da cópia sai dos primeiros 255 caracteres do nome da planilha (os tirados pela
// limpeza também contam), não dos primeiros 255 bytes.
TEST(NomesDasCopias, NomeCortadoEm255Caracteres) {
    const struct {
        const char* caso;
        std::string nome, limpo;
    } casos[] = {
        {"só ASCII", std::string(300, 'x'), std::string(255, 'x')},
        {"acentos de dois bytes", repetido("é", 200) + std::string(100, 'x'), repetido("é", 200) + std::string(55, 'x')},
        {"fora do windows-1252, três bytes", repetido("\xE6\x9D\xB1", 256), repetido("\xE6\x9D\xB1", 255)},  // 東
        {"caracteres tirados contam", "a<" + repetido("é", 300), "a" + repetido("é", 253)},
        {"exatamente 255", repetido("ç", 255), repetido("ç", 255)},
    };
    for (const auto& c : casos) EXPECT_EQ(limparNomePlanilhaUtf8(c.nome), c.limpo) << c.caso;
}

TEST(NomesDasCopias, NomeQueJaSaiuNaExecucaoGanhaUmNumero) {
    struct Caso {
        const char* nome;
        std::vector<std::string> planilhas;  // da segunda em diante (a primeira é "Pesquisa")
        std::vector<std::string> copias;     // todas, na ordem das planilhas
    };
    const Caso casos[] = {
        {"planilha com o nome da cópia da primeira",
         {"SBGR_2020_ 03_RESULTADOVRT"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "SBGR_2020_ 03_RESULTADOVRT (2).csv"}},
        {"nomes que só diferem nos caracteres tirados",
         {"ab", "a<b", "a>b"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "ab.csv", "ab (2).csv", "ab (3).csv"}},
        {"o nome que o formato dá a uma planilha seguinte fica com ela",
         {"ab", "a:b", "ab (2)"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "ab.csv", "ab (3).csv", "ab (2).csv"}},
        {"maiúsculas e minúsculas são o mesmo arquivo em outros sistemas",
         {"Dados", "DADOS", "dados é"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "Dados.csv", "DADOS (2).csv", "dados é.csv"}},
        // Nomes fora do windows-1252 ficam inteiros (não viram "?" que a limpeza tira), e as
        // maiúsculas de outras letras também contam.
        {"nomes fora do windows-1252",
         {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9", "\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0",
          "\xD0\x94\xD0\x90\xD0\xA2\xD0\x90"},  // 東京, Łódź, ŁÓDŹ, Дата, ДАТА
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "\xE6\x9D\xB1\xE4\xBA\xAC.csv", "\xC5\x81\xC3\xB3" "d\xC5\xBA.csv",
          "\xC5\x81\xC3\x93" "D\xC5\xB9 (2).csv", "\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0.csv",
          "\xD0\x94\xD0\x90\xD0\xA2\xD0\x90 (2).csv"}},
        // O Windows toma estes por dispositivos (com qualquer extensão): "_" depois do nome,
        // nos dois sistemas.
        {"nomes de dispositivo do Windows",
         {"Aux", "con.txt", "NUL ", "com1", "LPT9.dados", "COM\xC2\xB9", "Auxiliar", "COM10", "Aux_"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "Aux_.csv", "con_.txt.csv", "NUL_ .csv", "com1_.csv", "LPT9_.dados.csv",
          "COM\xC2\xB9_.csv", "Auxiliar.csv", "COM10.csv", "Aux_ (2).csv"}},
        {"nomes diferentes ficam como o formato dá",
         {"Plan2", "Plan3"},
         {"SBGR_2020_ 03_RESULTADOVRT.csv", "Plan2.csv", "Plan3.csv"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 1);
        for (const auto& nome : caso.planilhas) c.planilhas.push_back(PlanilhaFalsa{nome, {}});

        ASSERT_EQ(c.executar(), ResultadoExecucao::ConcluidaSemCriticas) << c.janela.mensagens().at(0).texto;

        std::vector<std::string> nomes;
        for (const auto& [indice, caminho] : c.estado->copiasCsv) nomes.push_back(sistema::utf8DoCaminho(caminho.filename()));
        EXPECT_EQ(nomes, caso.copias);
        // O relatório é windows-1252: o que ele não tem sai como referência numérica.
        const std::string ultima = sistema::utf8DoCaminho(c.pasta.caminho() / sistema::caminhoDeUtf8(caso.copias.back()));
        EXPECT_NE(c.relatorio().find(utf8DeWin1252(win1252DeUtf8ComReferencias(ultima)) + "."), std::string::npos);
    }
}

// Com um .xlsx de verdade (a cópia da primeira planilha é gravada durante a leitura): a
// segunda planilha, com o nome da cópia da primeira, não pisa nela.
TEST(NomesDasCopias, PastaDeVerdadeComPlanilhaDoNomeDaCopiaGuardaAsDuas) {
    PastaTemporaria programa;
    escreverListas(programa.caminho());
    JanelaGravadora janela;
    janela.planilha = programa / "pesquisa.xlsx";
    gravarXlsx(janela.planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}},
                                 {"SBGR_2020_ 03_RESULTADOVRT", {{"outra", "planilha"}}}});
    RelogioParado relogio{momentoDosTestes()};

    ASSERT_EQ(ExecucaoValidacao(janela, programa.caminho(), relogio).executar(),
              ResultadoExecucao::ConcluidaSemCriticas);

    EXPECT_EQ(lerBytes(programa / "SBGR_2020_ 03_RESULTADOVRT.csv").substr(0, 13), "item_8,item_9");
    EXPECT_EQ(lerBytes(programa / "SBGR_2020_ 03_RESULTADOVRT (2).csv"), "outra,planilha\r\n");
}

// Os nomes de dispositivo gravados de fato na pasta (no Windows "Aux.csv" e "CON.csv" seriam
// dispositivos, e a execução pararia no meio das cópias).
TEST(NomesDasCopias, PlanilhasComNomeDeDispositivoGravamCopiasDeVerdade) {
    PastaTemporaria programa;
    escreverListas(programa.caminho());
    JanelaGravadora janela;
    janela.planilha = programa / "pesquisa.xlsx";
    gravarXlsx(janela.planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}},
                                 {"Aux", {{"a"}}}, {"CON", {{"c"}}}, {"lpt1.txt", {{"l"}}}});
    RelogioParado relogio{momentoDosTestes()};

    ASSERT_EQ(ExecucaoValidacao(janela, programa.caminho(), relogio).executar(),
              ResultadoExecucao::ConcluidaSemCriticas);

    EXPECT_EQ(lerBytes(programa / "Aux_.csv"), "a\r\n");
    EXPECT_EQ(lerBytes(programa / "CON_.csv"), "c\r\n");
    EXPECT_EQ(lerBytes(programa / "lpt1_.txt.csv"), "l\r\n");
}

// Um destino que é a própria pasta de trabalho (ela está na pasta do programa com o nome que
// uma cópia, o arquivo de críticas ou o relatório teria): erro antes de gravar qualquer coisa.
TEST(NomesDasCopias, DestinoQueEAPropriaPastaDeTrabalhoEncerraSemGravar) {
    struct Caso {
        const char* nome;
        const char* planilha;  // o nome da pasta de trabalho na pasta do programa
        bool comCriticas;
    };
    const Caso casos[] = {
        {"cópia da segunda planilha", "Plan2.csv", false},
        {"cópia da primeira planilha", "SBGR_2020_ 03_RESULTADOVRT.csv", false},
        {"arquivo de críticas", "SBGR202003.vrt", true},
        {"relatório", "SBGRhvl032020.html", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 1);
        if (caso.comCriticas) c.celula(2, 5, "genero") = "X";
        c.planilhas.push_back(PlanilhaFalsa{"Plan2", {}});
        const fs::path planilha = c.pasta / caso.planilha;
        fs::rename(c.janela.planilha, planilha);
        c.janela.planilha = planilha;
        const auto antes = conteudoDaPasta(c.pasta.caminho());

        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

        const auto m = c.janela.mensagens();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.back().tipo, "erro");
        EXPECT_EQ(m.back().texto, "Não foi possível gravar o arquivo \"" + planilha.string() +
                                      "\": é a própria pasta de trabalho em validação; tire-a da pasta do "
                                      "programa ou mude o nome dela.");
        EXPECT_EQ(conteudoDaPasta(c.pasta.caminho()), antes);
        EXPECT_TRUE(c.estado->copiasCsv.empty());
    }
}

// Nomes que não servem para arquivo: a execução encerra com o nome na mensagem, sem gravar.
TEST(NomesDasCopias, NomeDePlanilhaQueNaoServeParaArquivoEncerraSemGravar) {
    struct Caso {
        const char* nome;
        std::string planilha;
        std::string mostrado;
    };
    const Caso casos[] = {
        {"vazio", "", ""},
        {"só caracteres tirados", "<>", "<>"},
        {"um ponto", ".", "."},
        {"dois pontos", "..", ".."},
        {"quebra de linha", "a\nb", "a\\nb"},
        {"retorno de carro", "a\rb", "a\\rb"},
        {"tabulação", "a\tb", "a?b"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.planilhaClasse(5, 1);
        c.planilhas.push_back(PlanilhaFalsa{"Plan2", {}});
        c.planilhas.push_back(PlanilhaFalsa{caso.planilha, {}});
        const auto antes = conteudoDaPasta(c.pasta.caminho());

        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

        const auto m = c.janela.mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_EQ(m[0].texto.rfind("O nome da planilha \"" + caso.mostrado + "\" não serve para nome de arquivo", 0),
                  0u)
            << m[0].texto;
        EXPECT_EQ(conteudoDaPasta(c.pasta.caminho()), antes);
        EXPECT_TRUE(c.estado->copiasCsv.empty());
    }
}

TEST(NomesDasCopias, CodigoComCaractereDeControleEncerraAntesDeAbrir) {
    // CR e LF não chegam aqui: terminam a linha de vrt4.dll.
    for (const std::string codigo : {"SB\tR", "SB\x7FR", "S\x01GR"}) {
        SCOPED_TRACE(codigo);
        Cenario c;
        c.planilhaClasse(5, 1);
        std::ofstream(c.pasta / "vrt4.dll", std::ios::binary) << codigo << ";5\r\n";
        c.janela.codigo = codigo;
        const auto antes = conteudoDaPasta(c.pasta.caminho());

        EXPECT_EQ(c.executar(), ResultadoExecucao::Encerrada);

        const auto m = c.janela.mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_NE(m[0].texto.find("não serve para nome de arquivo"), std::string::npos) << m[0].texto;
        EXPECT_FALSE(c.estado->aberta);
        EXPECT_EQ(conteudoDaPasta(c.pasta.caminho()), antes);
    }
}

}  // namespace
}  // namespace orbe::teste
