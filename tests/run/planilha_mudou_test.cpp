// O código de validação só certifica os bytes validados: uma pasta de trabalho salva (trocada
// por rename), regravada no lugar ou apagada durante a execução encerra com erro, e nada é
// gravado. Arquivos .xlsx de verdade, lidos pela camada de planilhas.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../base/pasta_temporaria.h"
#include "apoio_execucao.h"
#include "md5_teste.h"
#include "base/arquivo_texto.h"
#include "planilha_xlsx_teste.h"
#include "run/execucao_validacao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

// A janela gravadora que, numa chamada escolhida, deixa o teste mexer na planilha.
class JanelaComGancho : public JanelaGravadora {
public:
    std::function<void()> naContagem;      // primeira linha contada
    std::function<void()> noLaco;          // "Processando Críticas:"
    std::function<void()> naConfirmacao;   // "Arquivo encontrado na base de dados..."

    void definirProgressoPosicao(int p) override {
        JanelaGravadora::definirProgressoPosicao(p);
        disparar(naContagem);
    }
    void rotuloProgresso(const std::string& texto) override {
        JanelaGravadora::rotuloProgresso(texto);
        if (rotulo == "Processando Críticas:") disparar(noLaco);
    }
    bool mensagemConfirmacao(const std::string& texto) override {
        disparar(naConfirmacao);
        return JanelaGravadora::mensagemConfirmacao(texto);
    }

private:
    static void disparar(std::function<void()>& gancho) {
        if (!gancho) return;
        auto uma = std::move(gancho);
        gancho = nullptr;
        uma();
    }
};

class PlanilhaMudou : public ::testing::Test {
public:
    void SetUp() override {
        escreverListas(programa.caminho());
        janela.planilha = planilhas / "pesquisa.xlsx";
        gravarXlsx(janela.planilha, pasta(2));
        // O que o programa de planilhas gravaria por cima: outra pasta, também sem críticas.
        gravarXlsx(planilhas / "salva.xlsx", pasta(40));
    }

    static std::vector<PlanilhaXlsx> pasta(int entrevistas) {
        std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
        for (int i = 0; i < entrevistas; ++i) linhas.push_back(linhaValida(5));
        return {{"Pesquisa", linhas}, {"Plan2", {{"a", "b"}}}};
    }

    // Salvar: o programa de planilhas grava ao lado e troca pelo rename.
    void salvarPorRename() {
#ifdef _WIN32
        // Como os programas de escritório salvam no Windows: o arquivo que outro tem aberto (esta
        // validação) não pode ser substituído por cima, mas pode ser renomeado e apagado.
        fs::rename(janela.planilha, planilhas / "anterior.xlsx");
        fs::rename(planilhas / "salva.xlsx", janela.planilha);
        fs::remove(planilhas / "anterior.xlsx");
#else
        fs::rename(planilhas / "salva.xlsx", janela.planilha);
#endif
    }
    // Regravar no mesmo arquivo (mesmo inode), com outro conteúdo.
    void regravarNoLugar() {
        const std::string outra = lerBytes(planilhas / "salva.xlsx");
        std::ofstream(janela.planilha, std::ios::binary | std::ios::trunc) << outra;
    }
    void apagar() { fs::remove(janela.planilha); }

    ResultadoExecucao executar(const std::function<void()>& aoAbrir = {}) {
        ExecucaoValidacao execucao(janela, programa.caminho(), relogio, [&](const fs::path& caminho) {
            auto aberta = planilha::abrirPastaTrabalho(caminho);
            if (aoAbrir) aoAbrir();
            return aberta;
        });
        return execucao.executar();
    }

    PastaTemporaria programa;
    PastaTemporaria planilhas;
    JanelaComGancho janela;
    RelogioParado relogio{momentoDosTestes()};
};

TEST_F(PlanilhaMudou, SalvaRegravadaOuApagadaNoMeioEncerraSemGravarNada) {
    struct Caso {
        const char* nome;
        void (PlanilhaMudou::*mudar)();
        enum { AoAbrir, NaContagem, NoLaco } quando;
    };
    const Caso casos[] = {
        {"salva logo depois de aberta", &PlanilhaMudou::salvarPorRename, Caso::AoAbrir},
        {"salva durante a contagem", &PlanilhaMudou::salvarPorRename, Caso::NaContagem},
        {"salva antes do laço das críticas", &PlanilhaMudou::salvarPorRename, Caso::NoLaco},
        {"regravada no lugar antes do laço", &PlanilhaMudou::regravarNoLugar, Caso::NoLaco},
        {"apagada durante a contagem", &PlanilhaMudou::apagar, Caso::NaContagem},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        janela.eventos.clear();
        const auto antes = conteudoDaPasta(programa.caminho());
        const auto mudar = [&] { (this->*caso.mudar)(); };
        if (caso.quando == Caso::NaContagem) janela.naContagem = mudar;
        if (caso.quando == Caso::NoLaco) janela.noLaco = mudar;

        EXPECT_EQ(executar(caso.quando == Caso::AoAbrir ? std::function<void()>(mudar) : nullptr),
                  ResultadoExecucao::Encerrada);

        const auto m = janela.mensagens();
        EXPECT_EQ(conteudoDaPasta(programa.caminho()), antes) << "gravou com a planilha trocada";
        EXPECT_TRUE(janela.abertos.empty());
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_EQ(m[0].texto.rfind("A pasta de trabalho \"" + janela.planilha.string() + "\" mudou durante a validação",
                                   0),
                  0u)
            << m[0].texto;
    }
}

// Salva enquanto a pergunta de substituir está na tela (antes de a execução começar a ler):
// vale a pasta salva, e o código é o dela.
TEST_F(PlanilhaMudou, SalvaDuranteAPerguntaValeAPastaSalva) {
    escreverBytes(programa / "SBGR202003.vrt", "antigo\r\n1\r\n2\r\n3\r\n4\r\n");
    janela.naConfirmacao = [&] { salvarPorRename(); };

    ASSERT_EQ(executar(), ResultadoExecucao::ConcluidaSemCriticas) << janela.mensagens().back().texto;

    const auto linhas = lerArquivoTexto(programa / "SBGR202003.vrt").linhas;
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0], md5Maiusculo(lerBytes(janela.planilha)).substr(0, 20));
    EXPECT_EQ(linhas[2], "41");  // as linhas da pasta salva
}

}  // namespace
}  // namespace orbe::teste
