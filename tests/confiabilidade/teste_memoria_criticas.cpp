// A memória não cresce com a quantidade de críticas: uma pasta de 10 000 entrevistas com
// quase toda célula recusada (mais de 400 000 críticas, dezenas de MiB no arquivo de
// críticas e centenas no relatório) conclui com o espaço de endereços limitado (RLIMIT_AS)
// a bem menos que isso, pelo orbe-validar e pela execução com a grade preenchida (a da
// janela). Os arquivos saem inteiros: o arquivo de críticas com uma linha por crítica e a
// grade com uma linha por crítica.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "processo_filho.h"
#include "run/execucao_validacao.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

constexpr int kEntrevistas = 10'000;

// Toda célula "X", menos o local (que aceita qualquer texto) e o aeroporto.
void gravarPlanilhaRecusada(const std::filesystem::path& caminho) {
    std::vector<std::string> linha(static_cast<std::size_t>(cabecalhoClasse(5).size()), "X");
    linha[static_cast<std::size_t>(posicao(5, "aeroporto") - 1)] = "SBGR";
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    linhas.insert(linhas.end(), kEntrevistas, linha);
    gravarXlsx(caminho, {{"Pesquisa", linhas}});
}

// As críticas do arquivo: a quinta linha e a quantidade de registros depois do cabeçalho.
struct Contagem {
    long declaradas = -1;
    long registros = 0;
};
Contagem contarCriticas(const std::filesystem::path& arquivo) {
    Contagem c;
    long linha = 0;
    paraCadaLinha(arquivo, [&](std::string_view texto) {
        if (linha == 4) c.declaradas = std::stol(std::string(texto));
        if (linha >= 5) ++c.registros;
        ++linha;
    });
    return c;
}

class MemoriaDasCriticas : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(programa.caminho());
        escreverBytes(programa / "vrt.dll", "SBGR\r\n");
        planilha = planilhas / "pesquisa.xlsx";
        // Gravada num filho: a memória que a libxlsxwriter solta ficaria livre no processo de
        // testes, e o filho da execução a herdaria de graça, além do limite.
        ResultadoFilho g = rodarTarefa(
            [&] {
                gravarPlanilhaRecusada(planilha);
                return std::string("ok");
            },
            limites(0));
        ASSERT_EQ(g.relato, "ok") << g.descricao();
    }

    static LimitesFilho limites(long megabytesEndereco) {
        LimitesFilho l;
        l.segundosCpu = comSanitizadores() ? 300 : 60;
        l.segundosParede = comSanitizadores() ? 600 : 120;
        l.megabytesEndereco = megabytesEndereco;  // sob os sanitizadores não vale (ver processo_filho.h)
        return l;
    }

    PastaTemporaria programa;
    PastaTemporaria planilhas;
    std::filesystem::path planilha;
};

TEST_F(MemoriaDasCriticas, OrbeValidarConcluiComPoucaMemoria) {
    // O programa parado ocupa uns 12 MiB de endereços; as críticas passam de 40 MiB no disco.
    ResultadoFilho r = rodarPrograma({ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020",
                                      planilha.string()},
                                     limites(64));
    ASSERT_TRUE(r.saiuNormalmente) << r.descricao();
    EXPECT_EQ(r.codigoSaida, 1) << r.descricao();
    const Contagem c = contarCriticas(programa / "SBGR202003.vrt");
    EXPECT_GT(c.declaradas, 400'000);
    EXPECT_EQ(c.registros, c.declaradas);
    EXPECT_NE(r.saida.find("Erros: " + std::to_string(c.declaradas) + ";"), std::string::npos) << r.saida;
}

TEST_F(MemoriaDasCriticas, ExecucaoComAGradePreenchidaConcluiComPoucaMemoria) {
    ResultadoFilho r = rodarTarefa(
        [&] {
            JanelaGravadora janela;
            janela.planilha = planilha;
            RelogioParado relogio{momentoDosTestes()};
            ExecucaoValidacao execucao(janela, programa.caminho(), relogio);
            const int resultado = static_cast<int>(execucao.executar());
            std::ostringstream relato;
            relato << resultado << ' ' << janela.erros << ' ' << janela.gradeValor.quantidadeLinhas() << ' '
                   << janela.mensagens().size();
            return relato.str();
        },
        limites(48));  // acima do que o processo de testes já ocupa
    ASSERT_TRUE(r.saiuNormalmente && r.codigoSaida == 0) << r.descricao();
    std::istringstream relato(r.relato);
    int resultado = -1, erros = -1, linhasGrade = -1, mensagens = -1;
    relato >> resultado >> erros >> linhasGrade >> mensagens;
    EXPECT_EQ(resultado, static_cast<int>(ResultadoExecucao::ConcluidaComCriticas)) << r.relato;
    EXPECT_GT(erros, 400'000);
    EXPECT_EQ(linhasGrade, erros + 1);  // os títulos e uma linha por crítica
    EXPECT_EQ(mensagens, 0) << r.relato;
    EXPECT_EQ(contarCriticas(programa / "SBGR202003.vrt").registros, erros);
}

}  // namespace
}  // namespace orbe::teste
