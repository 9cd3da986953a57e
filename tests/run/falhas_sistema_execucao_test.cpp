// A execução inteira com o sistema falhando pela sonda, em qualquer sistema (também sob o wine e
// em contêineres sem montagens): disco cheio, pasta do programa ou relatório num disco só de
// leitura, erro de E/S ao forçar ao disco, cópia CSV presa por outro programa na troca. Em
// todas: a caixa de erro nomeia o arquivo e o motivo, nenhum relatório é aberto, e o arquivo de
// críticas anterior continua inteiro.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/caminho_utf8.h"
#include "base/falhas_sistema.h"
#include "run/execucao_validacao.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"
#include "tests/apoio/sonda_teste.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;
using sistema::Operacao;

const std::string kCriticas = "SBGR202003.vrt";
const std::string kRelatorio = "SBGRhvl032020.html";
const std::string kCriticasAntigo = "ABCDEF0123456789ABCD\r\n01/03/2020 08:00:00\r\n3\r\n03/2020\r\n0\r\n";

// comFalha linhas com o gênero "X" (uma crítica cada) depois de `validas` linhas sem falha.
void gravarPlanilha(const fs::path& caminho, int validas, int comFalha) {
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    for (int i = 0; i < validas; ++i) linhas.push_back(linhaValida(5));
    auto errada = linhaValida(5);
    errada[static_cast<std::size_t>(posicao(5, "genero") - 1)] = std::string("X");
    for (int i = 0; i < comFalha; ++i) linhas.push_back(errada);
    gravarXlsx(caminho, {{"Pesquisa", linhas}, {"Plan2", {{"a", "b"}, {"1", "2"}}}});
}

struct CasoFalha {
    const char* nome;
    int comFalha;  // 0: pasta sem críticas, com as cópias CSV
    std::function<void(SondaTeste&, const fs::path& programa)> preparar;
    const char* arquivo;  // o arquivo que a mensagem nomeia
    std::errc motivo;
};

SondaTeste::Filtro naPasta(const fs::path& pasta) {
    return [pasta](const fs::path& caminho) { return caminho.parent_path() == pasta; };
}

const CasoFalha kCasos[] = {
    {"disco cheio, sem críticas", 0,
     [](SondaTeste& s, const fs::path&) {
         s.falharDesde(Operacao::escrever, 1, make_error_code(std::errc::no_space_on_device));
     },
     "RESULTADOVRT.csv", std::errc::no_space_on_device},
    {"disco cheio, com críticas", 2,
     [](SondaTeste& s, const fs::path&) {
         s.falharDesde(Operacao::escrever, 1, make_error_code(std::errc::no_space_on_device));
     },
     "SBGR202003.vrt", std::errc::no_space_on_device},
    {"pasta do programa num disco só de leitura", 2,
     [](SondaTeste& s, const fs::path& programa) {
         s.falharDesde(Operacao::criar, 1, make_error_code(std::errc::read_only_file_system), naPasta(programa));
     },
     "SBGR202003.vrt", std::errc::read_only_file_system},
    {"relatório num disco só de leitura", 2,
     [](SondaTeste& s, const fs::path&) {
         s.falharDesde(Operacao::consultar, 1, make_error_code(std::errc::read_only_file_system), comNome(kRelatorio));
     },
     "SBGRhvl032020.html", std::errc::read_only_file_system},
    {"erro de E/S ao forçar o arquivo de críticas", 2,
     [](SondaTeste& s, const fs::path&) {
         s.falharNa(Operacao::forcar, 1, make_error_code(std::errc::io_error),
                    [](const fs::path& c) { return sistema::utf8DoCaminho(c.filename()).find(".vrt.") != std::string::npos; });
     },
     "SBGR202003.vrt", std::errc::io_error},
    // O código é lido pelo arquivo aberto; com vários núcleos, numa thread ao lado das linhas.
    {"erro de E/S ao ler a planilha para o código", 0,
     [](SondaTeste& s, const fs::path&) {
         s.falharNa(Operacao::ler, 1, make_error_code(std::errc::io_error), comNome("pesquisa.xlsx"));
     },
     "pesquisa.xlsx", std::errc::io_error},
};

TEST(FalhasDoSistemaNaExecucao, ErroNomeiaOArquivoENadaFicaPelaMetade) {
    // Cada caso num núcleo e em vários (as linhas e o código em threads próprias).
    for (const CasoFalha& caso : kCasos) for (const int nucleos : {1, 4}) {
        SCOPED_TRACE(std::string(caso.nome) + ", núcleos: " + std::to_string(nucleos));
        PastaTemporaria programa, planilhas;
        escreverListas(programa.caminho());
        escreverBytes(programa / kCriticas, kCriticasAntigo);
        JanelaGravadora janela;
        janela.planilha = planilhas / "pesquisa.xlsx";
        gravarPlanilha(janela.planilha, caso.comFalha == 0 ? 3 : 1, caso.comFalha);
        const auto antes = conteudoDaPasta(programa.caminho());
        SondaTeste sonda;
        caso.preparar(sonda, programa.caminho());

        RelogioParado relogio{momentoDosTestes()};
        ExecucaoValidacao execucao(janela, programa.caminho(), relogio);
        execucao.usarSonda(&sonda);
        execucao.usarNucleos(nucleos);
        EXPECT_EQ(execucao.executar(), ResultadoExecucao::Encerrada);

        std::string erros;
        for (const Evento& m : janela.mensagens())
            if (m.tipo == "erro") erros += m.texto;
        EXPECT_NE(erros.find(caso.arquivo), std::string::npos) << erros;
        EXPECT_NE(erros.find(sistema::motivoEmPortugues(make_error_code(caso.motivo))), std::string::npos) << erros;
        EXPECT_TRUE(janela.abertos.empty()) << "um relatório foi aberto";
        EXPECT_EQ(conteudoDaPasta(programa.caminho()), antes) << "sobrou arquivo pela metade ou o anterior mudou";
    }
}

// A segunda cópia CSV presa por outro programa no instante da troca (no Windows, a violação de
// partilha do MoveFileExW): a execução para com o erro que a nomeia, e nem o arquivo de críticas
// nem o relatório são gravados.
TEST(FalhasDoSistemaNaExecucao, CopiaPresaNaTrocaParaAntesDoArquivoDeCriticas) {
    PastaTemporaria programa, planilhas;
    escreverListas(programa.caminho());
    escreverBytes(programa / kCriticas, kCriticasAntigo);
    JanelaGravadora janela;
    janela.planilha = planilhas / "pesquisa.xlsx";
    gravarPlanilha(janela.planilha, 3, 0);
    SondaTeste sonda;
    sonda.falharNa(Operacao::renomear, 1, make_error_code(sistema::FalhaArquivo::emUso), comNome("Plan2.csv"));

    RelogioParado relogio{momentoDosTestes()};
    ExecucaoValidacao execucao(janela, programa.caminho(), relogio);
    execucao.usarSonda(&sonda);
    EXPECT_EQ(execucao.executar(), ResultadoExecucao::Encerrada);

    const auto m = janela.mensagens();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().tipo, "erro");
    EXPECT_NE(m.back().texto.find("Plan2.csv\": o arquivo está em uso por outro programa"), std::string::npos)
        << m.back().texto;
    EXPECT_EQ(lerBytes(programa / kCriticas), kCriticasAntigo);
    EXPECT_FALSE(fs::exists(programa / kRelatorio));
    EXPECT_FALSE(fs::exists(programa / "Plan2.csv"));
    EXPECT_TRUE(janela.abertos.empty());
}

}  // namespace
}  // namespace orbe::teste
