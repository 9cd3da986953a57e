// Com qualquer número de núcleos a execução grava os mesmos bytes que com um só: o arquivo de
// críticas, o relatório, as cópias CSV e a planilha marcada (a montada durante a execução, como
// --marcar, igual byte a byte à gravada depois dela, como a janela). Planilhas de vários blocos,
// com o que cruza as linhas: a última linha, a linha vazia, a primeira crítica tardia (a cópia
// CSV antecipada desfeita), uma lista editada no meio da leitura e o cabeçalho recusado (as
// críticas dele chegam depois das outras).
// (O JSON da linha de comando vem do mesmo observador que a planilha marcada.)

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/planilha_marcada_execucao.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"
#include "tests/apoio/partes_pacote.h"

namespace orbe::teste {
namespace {

// Edita a lista de empresas quando a leitura passa de uma linha.
class JanelaQueEditaLista : public JanelaGravadora {
public:
    void andamento(Fase fase, int linha) override {
        if (fase == Fase::Leitura && linha == linhaDaEdicao && editar) editar();
    }
    int linhaDaEdicao = 0;
    std::function<void()> editar;
};

struct Caso {
    const char* nome;
    int linhas;                 // de entrevista
    std::vector<int> comFalha;  // linhas com gênero inválido
    int vazia = 0;              // linha vazia no meio (0: nenhuma)
    int linhaDaEdicao = 0;      // a lista de empresas perde "GLO" ao passar dela (0: não muda)
    bool cabecalhoRecusado = false;
};

// Na mesma pasta a cada vez (o relatório traz o caminho da cópia CSV), esvaziada antes.
// A planilha é gravada uma vez por caso: a libxlsxwriter põe a hora nela, e o código muda.
std::string planilhaDoCaso(const Caso& caso) {
    PastaTemporaria pasta;
    std::vector<std::vector<std::string>> linhas{cabecalhoClasse(5)};
    if (caso.cabecalhoRecusado) linhas[0][3] = "ITEM_X";
    for (int r = 2; r <= caso.linhas + 1; ++r) {
        std::vector<std::string> l = linhaValida(5);
        l[static_cast<std::size_t>(posicao(5, "empresa_aerea") - 1)] = "GLO";
        for (int f : caso.comFalha)
            if (f == r) l[static_cast<std::size_t>(posicao(5, "genero") - 1)].assign(1, 'x');  // não = "x": -Wrestrict falso no GCC 12 -O3
        if (r == caso.vazia) l.assign(l.size(), "");
        linhas.push_back(std::move(l));
    }
    gravarXlsx(pasta / "pesquisa.xlsx", {{"Pesquisa", linhas}, {"Outra", {{"a", "b"}}}});
    return lerBytes(pasta / "pesquisa.xlsx");
}

std::map<std::string, std::string> executarCom(const Caso& caso, int nucleos, const PastaTemporaria& pasta) {
    static std::map<std::string, std::string> planilhas;
    if (!planilhas.contains(caso.nome)) planilhas[caso.nome] = planilhaDoCaso(caso);
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) std::filesystem::remove(e.path());
    escreverListas(pasta.caminho());
    JanelaQueEditaLista janela;
    janela.planilha = pasta / "pesquisa.xlsx";
    escreverBytes(janela.planilha, planilhas[caso.nome]);
    janela.linhaDaEdicao = caso.linhaDaEdicao;
    janela.editar = [&] { std::ofstream(pasta / "vrt1.dll", std::ios::binary) << "TAM Latam\r\n"; };

    CriticasDaExecucao criticas(true);
    const std::filesystem::path naExecucao =
        pasta.caminho().parent_path() / (pasta.caminho().filename().string() + "-na-execucao.xlsx");
    PlanilhaMarcadaNaExecucao marcar(criticas, naExecucao);
    RelogioParado relogio{momentoDosTestes()};
    ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
    execucao.usarNucleos(nucleos);
    execucao.observar(&marcar);
    const ResultadoExecucao resultado = execucao.executar();
    EXPECT_NE(resultado, ResultadoExecucao::Encerrada) << janela.mensagens().size();

    std::map<std::string, std::string> gravados;
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) {
        const std::string nome = e.path().filename().string();
        if (!nome.starts_with("vrt") && nome != "pesquisa.xlsx") gravados[nome] = lerBytes(e.path());
    }
    const std::filesystem::path marcada = pasta.caminho().parent_path() / (pasta.caminho().filename().string() + "-m.xlsx");
    gravarPlanilhaMarcada(criticas, marcada);
    {
        // Cada parte da marcada, fora a que traz a hora da gravação (fechada antes de apagar).
        planilha::ArquivoZip zip(marcada);
        for (const std::string& parte : zip.nomes())
            if (parte != "docProps/core.xml") gravados["(marcada) " + parte] = zip.lerParte(parte);
    }
    const std::string bytesNaExecucao = lerBytes(naExecucao);
    EXPECT_TRUE(bytesNaExecucao == lerBytes(marcada)) << "a marcada da execução difere da gravada depois";
    gravados["(marcada na execução)"] = bytesNaExecucao;
    std::filesystem::remove(marcada);
    std::filesystem::remove(naExecucao);
    gravados["(erros na janela)"] = std::to_string(janela.erros);
    return gravados;
}

TEST(NucleosMesmoResultado, QualquerNumeroDeNucleosGravaOsMesmosBytes) {
    const Caso casos[] = {
        {"falha só na última linha", 1300, {1301}},
        {"linha vazia no meio, falha depois dela", 1300, {900}, 700},
        {"primeira crítica tardia desfaz a cópia CSV", 1300, {1200, 1250}},
        {"sem críticas: cópias CSV", 1300, {}},
        {"lista editada durante a leitura", 1300, {5}, 0, 512},
        {"cabeçalho recusado", 1300, {3, 700}, 0, 0, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria pasta;
        const auto referencia = executarCom(caso, 1, pasta);
        ASSERT_TRUE(referencia.contains("SBGR202003.vrt"));
        ASSERT_TRUE(referencia.contains("SBGRhvl032020.html"));
        // Depois da linha vazia nada conta: sem crítica contada, as cópias CSV ficam.
        const bool semCriticas = std::ranges::all_of(caso.comFalha, [&](int f) { return caso.vazia && f > caso.vazia; });
        EXPECT_EQ(referencia.contains("SBGR_2020_ 03_RESULTADOVRT.csv"), semCriticas);
        for (int nucleos : {2, 5}) {
            SCOPED_TRACE(nucleos);
            const auto com = executarCom(caso, nucleos, pasta);
            ASSERT_EQ(com.size(), referencia.size());
            for (const auto& [nome, bytes] : referencia) {
                ASSERT_TRUE(com.contains(nome)) << nome;
                EXPECT_TRUE(com.at(nome) == bytes) << nome << " difere";
            }
        }
    }
}

// A edição vale a partir do bloco em que a leitura estava: antes dele "GLO" passa, depois não.
TEST(NucleosMesmoResultado, EdicaoDaListaValeAPartirDoBlocoSeguinte) {
    PastaTemporaria pasta;
    const auto gravados = executarCom({"edição", 1300, {}, 0, 512}, 4, pasta);
    const std::string& criticas = gravados.at("SBGR202003.vrt");
    EXPECT_EQ(criticas.find(";257;"), std::string::npos);
    EXPECT_NE(criticas.find(";258;"), std::string::npos);
    EXPECT_NE(criticas.find(";1.301;"), std::string::npos);
}

}  // namespace
}  // namespace orbe::teste
