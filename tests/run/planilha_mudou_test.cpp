// O código de validação só certifica os bytes validados: uma pasta de trabalho salva (trocada
// por rename), regravada no lugar ou apagada durante a execução encerra com erro, e nada é
// gravado. Arquivos .xlsx de verdade, lidos pela camada de planilhas.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/execucao.h"
#include "md5_teste.h"
#include "base/arquivo_texto.h"
#include "tests/apoio/planilha_xlsx.h"
#include "tests/apoio/sonda_teste.h"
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
        // No Windows a leitura partilha a gravação e a remoção, como no Linux; se o sistema ainda
        // assim recusar a mudança, a validação vai até o fim sobre o arquivo intacto.
        bool recusada = false;
        const std::string original = lerBytes(janela.planilha);
        const auto mudar = [&] {
#ifdef _WIN32
            try {
                (this->*caso.mudar)();
            } catch (const fs::filesystem_error&) {
                recusada = true;
            }
            // Um arquivo apagado continua legível pelo nome enquanto alguém o tem aberto.
            const bool apagou = caso.mudar == &PlanilhaMudou::apagar;
            if (!recusada && !apagou && lerBytes(janela.planilha) == original) recusada = true;
#else
            (this->*caso.mudar)();
#endif
        };
        if (caso.quando == Caso::NaContagem) janela.naContagem = mudar;
        if (caso.quando == Caso::NoLaco) janela.noLaco = mudar;

        const auto resultado = executar(caso.quando == Caso::AoAbrir ? std::function<void()>(mudar) : nullptr);
#ifdef _WIN32
        if (caso.mudar == &PlanilhaMudou::apagar && sobWine() && resultado != ResultadoExecucao::Encerrada) {
            std::cout << "[ PULADO   ] " << caso.nome << ": o wine não mostra a remoção pendente de um arquivo aberto\n";
            for (const auto& item : fs::directory_iterator(programa.caminho()))
                if (!antes.count(sistema::utf8DoCaminho(item.path().filename()))) fs::remove(item.path());
            janela.abertos.clear();
            continue;
        }
#endif
        if (recusada) {
            EXPECT_EQ(resultado, ResultadoExecucao::ConcluidaSemCriticas);
            EXPECT_EQ(lerBytes(janela.planilha), original);
            // O que a execução concluída gravou sai: o caso seguinte começa da mesma pasta.
            for (const auto& item : fs::directory_iterator(programa.caminho()))
                if (!antes.count(sistema::utf8DoCaminho(item.path().filename()))) fs::remove(item.path());
            janela.abertos.clear();
            continue;
        }
        EXPECT_EQ(resultado, ResultadoExecucao::Encerrada);

        const auto m = janela.mensagens();
        EXPECT_EQ(conteudoDaPasta(programa.caminho()), antes) << "gravou com a planilha trocada";
        EXPECT_TRUE(janela.abertos.empty());
        ASSERT_EQ(m.size(), 1u) << (m.empty() ? std::string() : m[0].tipo + ": " + m[0].texto);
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

// Cada uma das quatro conferências de que o código sai dos bytes validados (logo depois de os
// leitores abrirem a pasta, antes do código, logo depois dele e depois das cópias CSV), com a
// pasta salva exatamente no instante dela: a primeira consulta da conferência. Se uma delas
// faltasse, a seguinte pegaria a troca mais tarde, com outra coisa já feita, e o caso falha.
TEST_F(PlanilhaMudou, CadaConferenciaPegaAPastaSalvaNoSeuInstante) {
    struct Caso {
        const char* nome;
        int conferencia;  // 1 a 4, na ordem da execução
        bool copiasGravadas;
    };
    const Caso casos[] = {
        {"logo depois de os leitores abrirem", 1, false},
        {"antes do código", 2, false},
        {"logo depois do código", 3, false},
        {"depois das cópias CSV", 4, true},
    };
    const auto daPlanilha = comNome("pesquisa.xlsx");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        janela.eventos.clear();
        const auto antes = conteudoDaPasta(programa.caminho());
        SondaTeste sonda;
        // Cada conferência consulta a identidade duas vezes (pela alça e pelo nome); as duas
        // aberturas da preparação, uma cada.
        bool chegou = false, salva = false;
        sonda.aoChegar(sistema::Operacao::consultar, 2 * caso.conferencia + 1, [&] {
            chegou = true;
            try {
                salvarPorRename();
                salva = true;
            } catch (const fs::filesystem_error&) {
                // no Windows quem lê a pasta pode impedir a troca
            }
        }, daPlanilha);

        ExecucaoValidacao execucao(janela, programa.caminho(), relogio);
        execucao.usarSonda(&sonda);
        // Num núcleo o código é lido na vez dele, entre as conferências 2 e 3 (com mais, ao lado
        // das linhas).
        execucao.usarNucleos(1);
        const auto resultado = execucao.executar();
        ASSERT_TRUE(chegou) << "a execução não chegou a essa conferência";
        if (!salva) {
            std::cout << "[ PULADO   ] " << caso.nome << ": o sistema não deixou salvar a pasta durante a leitura\n";
            // A execução foi até o fim: o que ela gravou sai, e o caso seguinte começa igual.
            for (const auto& item : fs::directory_iterator(programa.caminho()))
                if (!antes.count(sistema::utf8DoCaminho(item.path().filename()))) fs::remove(item.path());
            janela.abertos.clear();
            continue;
        }

        EXPECT_EQ(resultado, ResultadoExecucao::Encerrada);
        const auto m = janela.mensagens();
        ASSERT_EQ(m.size(), 1u) << (m.empty() ? std::string() : m[0].tipo + ": " + m[0].texto);
        EXPECT_EQ(m[0].tipo, "erro");
        EXPECT_EQ(m[0].texto.rfind("A pasta de trabalho \"" + sistema::utf8DoCaminho(janela.planilha) +
                                       "\" mudou durante a validação",
                                   0),
                  0u)
            << m[0].texto;
        EXPECT_NE(m[0].texto.find(caso.copiasGravadas ? "As cópias CSV gravadas não valem" : "Nada foi gravado"),
                  std::string::npos)
            << m[0].texto;
        // O instante: o que a execução já tinha feito quando parou.
        const auto lidasPeloCodigo = sonda.quantas(sistema::Operacao::ler, daPlanilha);
        const auto copias = sonda.quantas(sistema::Operacao::renomear, comExtensao(".csv"));
        switch (caso.conferencia) {
            case 1:
                EXPECT_EQ(sonda.quantas(sistema::Operacao::criar), 0) << "a cópia antecipada já tinha começado";
                break;
            case 2: EXPECT_EQ(lidasPeloCodigo, 0) << "o código já tinha sido calculado"; break;
            case 3:
                EXPECT_GT(lidasPeloCodigo, 0);
                EXPECT_EQ(copias, 0) << "as cópias CSV já tinham sido gravadas";
                break;
            case 4: EXPECT_GT(copias, 0); break;
        }
        EXPECT_EQ(sonda.quantas(sistema::Operacao::renomear, comExtensao(".vrt")), 0) << "gravou o arquivo de críticas";
        EXPECT_EQ(sonda.quantas(sistema::Operacao::renomear, comExtensao(".html")), 0) << "gravou o relatório";
        if (!caso.copiasGravadas) {
            EXPECT_EQ(conteudoDaPasta(programa.caminho()), antes);
        }
        EXPECT_TRUE(janela.abertos.empty());
    }
}

}  // namespace
}  // namespace orbe::teste
