// O nome do arquivo de críticas, o registro de crítica e a leitura de volta para a grade.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"

namespace orbe::teste {
namespace {

using ::testing::HasSubstr;

std::string w(std::string_view utf8) { return win1252DeUtf8(utf8); }

TEST(RegistroCritica, SeisCamposSemEscapeEQuebrasViramBranco) {
    EXPECT_EQ(linhaCritica({"15/03/2020", "09:30", "Ana", "1.234", "GENERO", "Valor [X] não"}),
              "15/03/2020;09:30;Ana;1.234;GENERO;Valor [X] não");
    EXPECT_EQ(linhaCritica({"", "", "", "1", "A;B", "x;y"}), ";;;1;A;B;x;y");
    EXPECT_EQ(linhaCritica({"a\r\nb", "c\rd", "Ma\nria", "2", "F\n", "\nanálise\r"}),
              "a  b;c d;Ma ria;2;F ; análise ");
}

// Uma grade preenchida de linhas já lidas.
GradeResultados gradeDe(const std::vector<std::string>& linhas) {
    GradeResultados g;
    preencherGradeDeLinhas(g, linhas, "/p/SBXX202003.vrt");
    return g;
}

const std::vector<std::string> kCabecalho = {"CODIGO", "05/04/2020 10:20:30", "1.234", "03/2020", "3"};

std::vector<std::string> comRegistros(std::vector<std::string> registros) {
    std::vector<std::string> l = kCabecalho;
    l.insert(l.end(), registros.begin(), registros.end());
    return l;
}

TEST(PreencherGrade, SemCriticasDuasLinhasECabecalhoOculto) {
    GradeResultados g = gradeDe(kCabecalho);
    EXPECT_EQ(g.quantidadeLinhas(), 2);
    EXPECT_EQ(g.celula(0, 0), "Ordem");
    EXPECT_EQ(g.celula(0, 4), w("Número da Linha"));
    EXPECT_EQ(g.celula(0, 6), w("Análise"));
    for (int c = 0; c < GradeResultados::kColunasVisiveis; ++c) EXPECT_EQ(g.celula(1, c), "");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.celula(i, 7), kCabecalho[static_cast<std::size_t>(i)]);
}

TEST(PreencherGrade, TresCriticasComOrdemEColunas) {
    GradeResultados g = gradeDe(comRegistros({"d1;h1;p1;2;F1;a1", "d2;;p2;3;F2;a2", "d3;h3;p3;1.234;F3;a3"}));
    ASSERT_EQ(g.quantidadeLinhas(), 4);
    EXPECT_EQ(g.celula(1, 0), "1");
    EXPECT_EQ(g.celula(3, 0), "3");
    EXPECT_EQ(g.celula(2, 1), "d2");
    EXPECT_EQ(g.celula(2, 2), "");
    EXPECT_EQ(g.celula(3, 4), "1.234");
    EXPECT_EQ(g.celula(3, 6), "a3");
    EXPECT_EQ(g.celula(4, 7), "3");  // o cabeçalho não é tocado pelos registros
}

TEST(PreencherGrade, PontoEVirgulaDepoisDoQuintoFicaNaAnalise) {
    GradeResultados g = gradeDe(comRegistros({"d;h;p;2;CAMPO;Valor [a;b] e; mais", "d;h;p;3;C;x;;"}));
    EXPECT_EQ(g.celula(1, 5), "CAMPO");
    EXPECT_EQ(g.celula(1, 6), "Valor [a;b] e; mais");
    EXPECT_EQ(g.celula(2, 6), "x;;");
    EXPECT_EQ(g.celula(1, 7), kCabecalho[1]);
}

TEST(PreencherGrade, LinhaCurtaSoEscreveAsColunasQueAlcanca) {
    GradeResultados g;
    g.definirQuantidadeLinhas(3);
    g.definirCelula(1, 5, "velho5");
    g.definirCelula(2, 4, "velho4");
    g.definirCelula(2, 6, "velho6");
    preencherGradeDeLinhas(g, comRegistros({"a;b;c", "x;y;z;w"}), "f");
    EXPECT_EQ(g.celula(1, 5), "");  // a linha 1 é esvaziada antes
    EXPECT_EQ(g.celula(2, 3), "z");
    EXPECT_EQ(g.celula(2, 4), "w");
    EXPECT_EQ(g.celula(2, 6), "velho6");
}

TEST(PreencherGrade, CampoLongoGuardaSo255Caracteres) {
    std::string longo(300, 'x');
    GradeResultados g = gradeDe(comRegistros({"d;h;p;2;C;" + longo}));
    EXPECT_EQ(g.celula(1, 6), std::string(255, 'x'));
}

TEST(PreencherGrade, GradeMaiorEncolheEMenosDeCincoLinhasEErro) {
    GradeResultados g = gradeDe(comRegistros({"a;b;c;d;e;f", "a;b;c;d;e;f", "a;b;c;d;e;f"}));
    preencherGradeDeLinhas(g, comRegistros({"1;2;3;4;5;6"}), "f");
    EXPECT_EQ(g.quantidadeLinhas(), 2);
    EXPECT_EQ(g.celula(1, 6), "6");

    GradeResultados antes = g;
    EXPECT_THROW_MSG(preencherGradeDeLinhas(g, {"a", "b", "c", "d"}, "/p/SBXX202003.vrt"),
                     "Arquivo de críticas inválido: /p/SBXX202003.vrt");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(g.celula(r, c), antes.celula(r, c));
}

TEST(PreencherGrid, MesNaoDigitadoOuSemArquivoNaoMudaNada) {
    PastaTemporaria pasta;
    GradeResultados g;
    g.definirCelula(1, 1, "fica");
    EXPECT_FALSE(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("  /    ")));
    EXPECT_FALSE(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
    EXPECT_EQ(g.celula(1, 1), "fica");
    EXPECT_THROW_MSG(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("13/2020")),
                     "\"01/13/2020\" não é uma data válida: o mês de referência deve ser mm/aaaa, como 03/2020.");
    EXPECT_EQ(g.celula(1, 1), "fica");
}

TEST(PreencherGrid, LeOArquivoComMarcaEQualquerFimDeLinha) {
    PastaTemporaria pasta;
    escreverBytes(pasta / "SBXX202003.vrt",
                  "\xEF\xBB\xBF" "C\r\n05/04/2020 10:20:30\n2\r03/2020\r\n1\r\n31/03/2020;;;1;CAMPO;An\xC3\xA1lise\r\n");
    GradeResultados g;
    ASSERT_TRUE(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
    EXPECT_EQ(g.quantidadeLinhas(), 2);
    EXPECT_EQ(g.celula(1, 0), "1");
    EXPECT_EQ(g.celula(1, 6), w("Análise"));
    EXPECT_EQ(g.celula(0, 7), "C");
    EXPECT_EQ(g.celula(3, 7), "03/2020");
}

TEST(PreencherGrid, ArquivoCurtoInformaOCaminho) {
    PastaTemporaria pasta;
    escreverBytes(pasta / "SBXX202003.vrt", "so\r\nduas\r\n");
    GradeResultados g;
    EXPECT_THROW_MSG(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("03/2020")),
                     "Arquivo de críticas inválido: " + (pasta / "SBXX202003.vrt").string());
}

// Cada célula igual, até além do fim (a coluna oculta do cabeçalho existe sempre).
void conferirIguais(const GradeResultados& lida, const GradeResultados& esperada) {
    ASSERT_EQ(lida.quantidadeLinhas(), esperada.quantidadeLinhas());
    for (int l = 0; l < esperada.quantidadeLinhas() + 3; ++l)
        for (int c = 0; c < GradeResultados::kColunas + 1; ++c)
            ASSERT_EQ(lida.celula(l, c), esperada.celula(l, c)) << "linha " << l << ", coluna " << c;
}

GradeResultados gradeMarcada(int linhas) {
    GradeResultados g;
    g.definirQuantidadeLinhas(linhas);
    for (int l = 0; l < linhas; ++l)
        for (int c = 0; c < GradeResultados::kColunas; ++c)
            g.definirCelula(l, c, concatenar({"m", std::to_string(l), ".", std::to_string(c)}));
    return g;
}

// A grade que lê o arquivo pelo índice (preencherGrid) fica igual à que recebe cada texto
// (preencherGradeDeLinhas sobre as linhas lidas), partindo da mesma grade: nova, marcada,
// maior ou menor que o arquivo, ou já mostrando outro arquivo com escritas por cima; e segue
// igual depois de escritas, encolher, crescer e cópias.
TEST(PreencherGrid, PeloIndiceIgualAEscreverCadaTexto) {
    PastaTemporaria pasta;
    const auto caminho = pasta / "SBXX202003.vrt";
    const std::string cab = "C\r\n05/04/2020 10:20:30\r\n1.234\r\n03/2020\r\n9\r\n";
    std::string muitos = cab;
    for (int i = 0; i < 700; ++i)
        muitos += concatenar({"d", std::to_string(i), ";h;p;", std::to_string(i), ";C;a", i % 9 == 4 ? "" : ";x;y",
                              i % 50 == 7 ? "\r\ncurto;" : "", i % 61 == 30 ? "\r\n" : "", "\r\n"});
    const struct {
        const char* nome;
        std::string bytes;
    } arquivos[] = {
        {"só o cabeçalho", cab},
        {"registros curtos e vazios", cab + "a;b;c\r\n\r\nx;y;z;w\r\n1;2;3;4;5;6;7\r\n;;;;;\r\n"},
        {"campos longos", cab + std::string(300, 'p') + ";" + std::string(280, 'q') + ";3;4;5;" + std::string(400, 'r')},
        {"marca UTF-16", std::string("\xFF\xFE" "C\0\r\0\n\0" "d\0\r\0" "1\0\r\0" "m\0\r\0" "1\0\r\0" "a\0;\0\xE7\0", 28)},
        {"muitos, com curtos no meio", muitos},
    };
    const auto anteriorComEscritas = [&] {
        escreverBytes(pasta / "SBXX202004.vrt", muitos);
        GradeResultados g = gradeMarcada(900);
        EXPECT_TRUE(preencherGrid(g, pasta.caminho(), "SBXX", MesReferencia("04/2020")));
        g.definirCelula(4, 2, "escrita numa linha do arquivo");
        g.definirCelula(40, 7, "oculta");
        g.definirQuantidadeLinhas(300);
        return g;
    };
    for (const auto& arquivo : arquivos) {
        for (int inicial = 0; inicial < 5; ++inicial) {
            SCOPED_TRACE(std::string(arquivo.nome) + ", grade inicial " + std::to_string(inicial));
            GradeResultados antes = inicial == 0 ? GradeResultados{}
                                    : inicial == 1 ? gradeMarcada(3)
                                    : inicial == 2 ? gradeMarcada(1000)
                                    : inicial == 3 ? gradeMarcada(12)
                                                   : anteriorComEscritas();
            escreverBytes(caminho, arquivo.bytes);
            GradeResultados pelaLeitura = antes;
            preencherGradeDeLinhas(pelaLeitura, lerArquivoTexto(caminho).linhas, caminho);
            GradeResultados peloIndice = antes;
            ASSERT_TRUE(preencherGrid(peloIndice, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
            conferirIguais(peloIndice, pelaLeitura);

            // A cópia lê por conta própria e não muda com a original.
            const GradeResultados copia = peloIndice;
            for (GradeResultados* g : {&pelaLeitura, &peloIndice}) {
                g->definirCelula(2, 6, "nova análise");
                g->definirCelula(1, 0, g->celula(2, 1));
                g->definirQuantidadeLinhas(g->quantidadeLinhas() / 2 + 1);
                g->definirQuantidadeLinhas(g->quantidadeLinhas() + 5);
            }
            conferirIguais(peloIndice, pelaLeitura);
            GradeResultados deNovo = antes;
            preencherGradeDeLinhas(deNovo, lerArquivoTexto(caminho).linhas, caminho);
            conferirIguais(copia, deNovo);
        }
    }
}

// Esvaziar de uma vez é o mesmo que escrever "" em cada célula das linhas 1 a quantidadeLinhas
// (a última fora da grade só alcança a coluna oculta do cabeçalho), também lendo do arquivo.
TEST(GradeResultados, EsvaziarLinhasIgualAEscreverVazioEmCadaCelula) {
    PastaTemporaria pasta;
    escreverBytes(pasta / "SBXX202003.vrt", "C\r\nM\r\n3\r\n03/2020\r\n3\r\na;b;c;d;e;f\r\ng;h\r\ni;j;k;l;m;n\r\n");
    GradeResultados doArquivo = gradeMarcada(6);
    ASSERT_TRUE(preencherGrid(doArquivo, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
    for (int caso = 0; caso < 6; ++caso) {
        SCOPED_TRACE(caso);
        const int tamanhos[] = {1, 2, 3, 5, 8};
        GradeResultados esperada = caso < 5 ? gradeMarcada(tamanhos[caso]) : doArquivo;
        for (int i = 0; i < GradeResultados::kLinhasCabecalho; ++i)
            esperada.definirCelula(i, GradeResultados::kColunaCabecalho, "cab" + std::to_string(i));
        GradeResultados esvaziada = esperada;
        for (int r = 1; r <= esperada.quantidadeLinhas(); ++r)
            for (int c = 0; c < GradeResultados::kColunas; ++c) esperada.definirCelula(r, c, "");
        esvaziada.esvaziarLinhas();
        conferirIguais(esvaziada, esperada);
    }
}

TEST(GravarArquivoCriticas, CrLfEMarcaDaCodificacaoPedida) {
    PastaTemporaria pasta;
    gravarArquivoCriticas(pasta / "a.vrt", {"", "x", w("ç")});
    std::ifstream a(pasta / "a.vrt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(a)), {});
    EXPECT_EQ(bytes, "\r\nx\r\n\xE7\r\n");
    gravarArquivoCriticas(pasta / "b.vrt", {w("ç")}, Codificacao::Utf8ComMarca);
    std::ifstream b(pasta / "b.vrt", std::ios::binary);
    std::string bytesB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(bytesB, "\xEF\xBB\xBF\xC3\xA7\r\n");
}

}  // namespace
}  // namespace orbe::teste
