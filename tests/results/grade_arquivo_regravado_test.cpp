// A grade lê as linhas do arquivo de críticas por posição: um arquivo regravado no próprio
// lugar (um editor que salva por cima) não pode dar bytes do arquivo novo nas posições do antigo.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "results/arquivo_criticas.h"
#include "results/exportacao_resultados.h"
#include "results/relatorio.h"

namespace orbe::teste {
namespace {

using ::testing::HasSubstr;

// Críticas bastantes para passar do trecho que a leitura guarda (64 KiB): as do fim só vêm
// do disco. `marca` vai em cada registro, para saber de que arquivo a linha veio.
std::string arquivoCriticas(int criticas, const std::string& marca) {
    std::string texto = "C\r\n05/04/2020 10:20:30\r\n" + std::to_string(criticas + 1) + "\r\n03/2020\r\n" +
                        std::to_string(criticas) + "\r\n";
    for (int i = 1; i <= criticas; ++i)
        texto += "01/03/2020;10:00;Pesquisador;" + std::to_string(i + 1) + ";" + marca + ";Valor [x] " + marca + "\r\n";
    return texto;
}

// Regrava por cima, no mesmo arquivo (o mesmo inode), como um editor que salva no lugar; a
// hora vai para a frente, como a de uma gravação de verdade um instante depois.
void regravarNoLugar(const std::filesystem::path& caminho, const std::string& bytes) {
    const auto hora = std::filesystem::last_write_time(caminho);
    std::ofstream(caminho, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << bytes;
    std::filesystem::last_write_time(caminho, hora + std::chrono::seconds(2));
}

class GradeArquivoRegravado : public ::testing::Test {
protected:
    void SetUp() override {
        escreverBytes(arquivo, arquivoCriticas(kCriticas, "ANTIGO"));
        ASSERT_TRUE(preencherGrid(grade, pasta.caminho(), "SBXX", MesReferencia("03/2020")));
        ASSERT_EQ(grade.celula(1, 5), "ANTIGO");  // o começo já lido e guardado
    }

    static constexpr int kCriticas = 3000;
    static constexpr int kMeio = 1500;  // ~80 KiB adiante: fora do trecho da primeira leitura
    PastaTemporaria pasta;
    std::filesystem::path arquivo = pasta / "SBXX202003.vrt";
    GradeResultados grade;
};

TEST_F(GradeArquivoRegravado, LinhasDoDiscoVemVaziasEARecargaLeOArquivoNovo) {
    // Do mesmo tamanho (as posições antigas caem em lugares válidos) e de outro tamanho.
    for (const std::string& marca : {std::string("NOVO01"), std::string("OUTRO_MAIOR")}) {
        SCOPED_TRACE(marca);
        regravarNoLugar(arquivo, arquivoCriticas(kCriticas, marca));
        // Uma linha que nenhuma leitura guardou (as guardadas são do arquivo antigo inteiro).
        EXPECT_EQ(grade.celula(kMeio, 5), "");
        EXPECT_EQ(grade.celula(kMeio, 6), "");
        EXPECT_TRUE(grade.mudancaDoArquivoVista());

        ASSERT_TRUE(recarregarGradeSeMudou(grade));
        EXPECT_FALSE(grade.mudancaDoArquivoVista());
        EXPECT_EQ(grade.quantidadeLinhas(), kCriticas + 1);
        EXPECT_EQ(grade.celula(kCriticas, 5), marca);
        EXPECT_EQ(grade.celula(1, 5), marca);
        EXPECT_FALSE(recarregarGradeSeMudou(grade));  // nada mudou desde a recarga
    }
}

TEST_F(GradeArquivoRegravado, TrocadoPorOutroArquivoAGradeSegueNoQueLeu) {
    // A gravação atômica (um arquivo novo que toma o nome) não mexe no arquivo aberto.
    if (sobWine()) GTEST_SKIP() << "o wine não troca um arquivo que outra alça tem aberto";
    escreverBytes(pasta / "novo.vrt", arquivoCriticas(10, "NOVO"));
    std::filesystem::rename(pasta / "novo.vrt", arquivo);
    EXPECT_EQ(grade.celula(kCriticas, 5), "ANTIGO");
    EXPECT_FALSE(grade.mudancaDoArquivoVista());
    EXPECT_NO_THROW(grade.exigirArquivoIntacto());
}

TEST_F(GradeArquivoRegravado, RelatorioEExportacaoRecusamSemGravarNada) {
    escreverBytes(pasta / "SBXXhvl032020.html", "anterior");
    // Tudo o que seria lido já está guardado: só a conferência do fim vê a mudança.
    regravarNoLugar(arquivo, arquivoCriticas(kCriticas, "NOVO01"));
    EXPECT_THROW_MSG(relatorioVisualizacao(grade, pasta.caminho(), "SBXX", "JPEG", Data{2020, 4, 5}, {}),
                     AllOf(HasSubstr(arquivo.string()), HasSubstr("alterado por outro programa")));
    EXPECT_EQ(lerBytes(pasta / "SBXXhvl032020.html"), "anterior");

    struct Destino {
        int escritas = 0;
        void escrever(int, int, std::string_view) { ++escritas; }
        void escreverNumero(int, int, double) { ++escritas; }
    } destino;
    EXPECT_THROW_MSG(copiarGradeParaPlanilha(grade, destino), HasSubstr("repita o comando"));
}

TEST_F(GradeArquivoRegravado, RecargaDeArquivoQueNaoServeMaisEsvaziaAGrade) {
    regravarNoLugar(arquivo, "so\r\nduas\r\n");
    EXPECT_EQ(grade.celula(kMeio, 5), "");
    EXPECT_THROW_MSG(recarregarGradeSeMudou(grade), HasSubstr("Arquivo de críticas inválido"));
    EXPECT_EQ(grade.quantidadeLinhas(), 2);
    EXPECT_EQ(grade.celula(1, 5), "");
    EXPECT_EQ(grade.caminhoArquivo(), nullptr);
    EXPECT_FALSE(recarregarGradeSeMudou(grade));  // sem arquivo, nada a recarregar de novo
}

}  // namespace
}  // namespace orbe::teste
