// Pastas de trabalho quebradas e hostis (tests/fixtures/hostis, feitas por gerar_hostis.py):
// cada uma dá um orbe::Erro claro, em português, com o nome do arquivo, não grava nada, e
// falha dentro de 2 s de CPU e 300 MiB, medidos num processo filho. O mesmo pelo
// orbe-validar: saída 2, o erro no stderr, nenhum arquivo na pasta do programa.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/execucao.h"
#include "base/erro.h"
#include "processo_filho.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::teste {
namespace {

const std::filesystem::path kHostis = std::filesystem::path(ORBE_FIXTURES) / "hostis";

// O limite de CPU é o pedido; sob os sanitizadores o mesmo código roda várias vezes mais lento.
int limiteCpu() { return comSanitizadores() ? 16 : 2; }
constexpr long kLimiteMemoriaMiB = 300;

LimitesFilho limites() {
    LimitesFilho l;
    l.segundosCpu = limiteCpu();
    // Rede de segurança: uma bomba não toma a máquina; a medida vem de ru_maxrss.
    l.megabytesEndereco = 2 * kLimiteMemoriaMiB;
    return l;
}

struct CasoHostil {
    const char* arquivo;  // em tests/fixtures/hostis, salvo os feitos no teste
    const char* oQueTem;
};

const CasoHostil kCasos[] = {
    {"zip_truncado.xlsx", "zip cortado no meio"},
    {"bomba_zip_textos.xlsx", "sharedStrings.xml de 300 MiB em 2 KB"},
    {"bomba_zip_planilha.xlsx", "300 MiB de brancos entre duas linhas da planilha"},
    {"texto_gigante.xlsx", "célula com 300 MiB de texto"},
    {"entradas_sobrepostas.xlsx", "duas entradas do zip sobre os mesmos bytes"},
    {"entidades_na_planilha.xlsx", "DOCTYPE com entidades aninhadas na planilha"},
    {"entidades_na_pasta.xlsx", "DOCTYPE com entidades aninhadas em workbook.xml"},
    {"aninhado_100000_planilha.xlsx", "100 000 elementos aninhados na planilha"},
    {"aninhado_100000_pasta.xlsx", "100 000 elementos aninhados em workbook.xml"},
    {"referencia_alem_xfd.xlsx", "célula XFE1048577"},
    {"linha_alem_do_limite.xlsx", "linha 1048577"},
    {"textos_compartilhados_ausentes.xlsx", "células t=\"s\" sem sharedStrings.xml"},
    {"indice_texto_fora.xlsx", "índice de texto compartilhado 4294967297"},
    {"indice_texto_negativo.xlsx", "índice de texto compartilhado -1"},
    {"relacao_planilha_inexistente.xlsx", "relação da planilha para parte que não existe"},
    {"relacao_fora_do_pacote.xlsx", "relação da planilha para ../../../../etc/passwd"},
    {"protegida_por_senha.xlsx", "pasta cifrada (arquivo composto com EncryptedPackage)"},
    {"xls_cabecalho_quebrado.xls", ".xls com cabeçalho OLE2 inválido"},
    {"xls_setores_em_ciclo.xls", ".xls com cadeia de setores em ciclo"},
    {"vazio.xlsx", "arquivo de 0 bytes"},
    {"pasta.xlsx", "pasta com nome de pasta de trabalho"},
};

void PrintTo(const CasoHostil& caso, std::ostream* saida) { *saida << caso.arquivo << " (" << caso.oQueTem << ")"; }

// Copia (ou cria) o caso numa pasta só dele: o que aparecer ali depois foi gravado pelo leitor.
std::filesystem::path prepararCaso(const PastaTemporaria& pasta, const std::string& arquivo) {
    auto destino = pasta / arquivo;
    if (arquivo == "vazio.xlsx") {
        escreverBytes(destino, "");
    } else if (arquivo == "pasta.xlsx") {
        std::filesystem::create_directory(destino);
    } else {
        std::filesystem::copy_file(kHostis / arquivo, destino);
    }
    return destino;
}

// Nome, tamanho e resumo do conteúdo de cada arquivo de uma pasta (e das subpastas).
std::map<std::string, std::string> conteudoDaPasta(const std::filesystem::path& pasta) {
    std::map<std::string, std::string> conteudo;
    for (const auto& item : std::filesystem::recursive_directory_iterator(pasta)) {
        auto nome = std::filesystem::relative(item.path(), pasta).string();
        if (!item.is_regular_file()) {
            conteudo[nome] = "<pasta>";
            continue;
        }
        std::string bytes = lerBytes(item.path());
        conteudo[nome] = std::to_string(bytes.size()) + " bytes, " +
                         std::to_string(std::hash<std::string>{}(bytes));
    }
    return conteudo;
}

// O que a execução faz com a pasta antes do laço: abrir, contar planilhas, ler os nomes e
// as primeiras linhas (cabeçalho e entrevistas), cada célula até a coluna 49.
std::string lerComoAExecucao(const std::filesystem::path& caminho) {
    try {
        auto pasta = planilha::abrirPastaTrabalho(caminho);
        for (int i = 1; i <= pasta->quantidadePlanilhas(); ++i) (void)pasta->nomePlanilha(i);
        for (int linha = 1; linha <= 3; ++linha)
            for (int coluna = 1; coluna <= 49; ++coluna) (void)pasta->texto(linha, coluna);
        return "SEM ERRO";
    } catch (const Erro& e) {
        return std::string("ERRO: ") + e.what();
    }
}

// Mensagens cruas de bibliotecas (em inglês) não são para o usuário.
bool pareceMensagemDeBiblioteca(const std::string& mensagem) {
    for (const char* termo : {"error", "Error", "failed", "No such", "Invalid", "invalid", "Not a "})
        if (mensagem.find(termo) != std::string::npos) return true;
    return false;
}

void conferirLimites(const ResultadoFilho& r) {
    EXPECT_LE(r.segundosCpu, limiteCpu()) << r.descricao();
    if (!comSanitizadores()) {
        EXPECT_LT(r.memoriaMaximaKiB, kLimiteMemoriaMiB * 1024) << r.descricao();
    }
}

class PastaHostil : public ::testing::TestWithParam<CasoHostil> {};

TEST_P(PastaHostil, LeitorRecusaComErroClaroSemGravarNada) {
    const CasoHostil& caso = GetParam();
    PastaTemporaria pasta;
    auto caminho = prepararCaso(pasta, caso.arquivo);
    const auto antes = conteudoDaPasta(pasta.caminho());

    ResultadoFilho r = rodarTarefa([&] { return lerComoAExecucao(caminho); }, limites());

    ASSERT_TRUE(r.saiuNormalmente && r.codigoSaida == 0) << caso.oQueTem << ": " << r.descricao();
    ASSERT_EQ(r.relato.rfind("ERRO: ", 0), 0u) << caso.oQueTem << ": " << r.relato;
    EXPECT_NE(r.relato.find(caso.arquivo), std::string::npos) << "a mensagem não nomeia o arquivo: " << r.relato;
    EXPECT_FALSE(pareceMensagemDeBiblioteca(r.relato)) << r.relato;
    conferirLimites(r);
    EXPECT_EQ(conteudoDaPasta(pasta.caminho()), antes) << "o leitor gravou ou mudou arquivos";
}

TEST_P(PastaHostil, OrbeValidarSai2ComOErroENaoGravaNada) {
    const CasoHostil& caso = GetParam();
    PastaTemporaria programa;
    PastaTemporaria planilhas;
    escreverListas(programa.caminho());
    escreverBytes(programa / "vrt.dll", "SBGR\r\n");
    auto caminho = prepararCaso(planilhas, caso.arquivo);
    const auto programaAntes = conteudoDaPasta(programa.caminho());
    const auto planilhasAntes = conteudoDaPasta(planilhas.caminho());

    ResultadoFilho r = rodarPrograma(
        {ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020", caminho.string()}, limites());

    ASSERT_TRUE(r.saiuNormalmente) << caso.oQueTem << ": " << r.descricao();
    EXPECT_EQ(r.codigoSaida, 2) << caso.oQueTem << ": " << r.descricao();
    EXPECT_NE(r.erros.find(caso.arquivo), std::string::npos) << "stderr sem o nome do arquivo: " << r.erros;
    EXPECT_FALSE(pareceMensagemDeBiblioteca(r.erros)) << r.erros;
    conferirLimites(r);
    EXPECT_EQ(conteudoDaPasta(programa.caminho()), programaAntes) << "arquivo de críticas, relatório ou CSV gravado";
    EXPECT_EQ(conteudoDaPasta(planilhas.caminho()), planilhasAntes);
}

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoHostil>& info) {
    std::string nome = info.param.arquivo;
    std::replace_if(nome.begin(), nome.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return nome;
}

INSTANTIATE_TEST_SUITE_P(Hostis, PastaHostil, ::testing::ValuesIn(kCasos), nomeDoCaso);

// Dimensão e contagem de textos são só avisos do produtor: mentir neles não estraga os
// dados. A pasta abre, dá os textos que tem, e nada se reserva pelo número declarado.
class AvisoMentiroso : public ::testing::TestWithParam<CasoHostil> {};

TEST_P(AvisoMentiroso, LeitorIgnoraOAvisoEDaOsDadosDentroDosLimites) {
    const CasoHostil& caso = GetParam();
    ResultadoFilho r = rodarTarefa(
        [&] {
            auto pasta = planilha::abrirPastaTrabalho(kHostis / caso.arquivo);
            std::string textos;
            for (int linha = 1; linha <= 3; ++linha)
                for (int coluna = 1; coluna <= 3; ++coluna)
                    textos += std::string(pasta->texto(linha, coluna)) + "|";
            return textos;
        },
        limites());
    ASSERT_TRUE(r.saiuNormalmente && r.codigoSaida == 0) << caso.oQueTem << ": " << r.descricao();
    EXPECT_EQ(r.relato, "item_8|item_9||3|x|||||") << caso.oQueTem;
    conferirLimites(r);
}

const CasoHostil kAvisos[] = {
    {"dimensao_bilhao.xlsx", "dimension até a linha um bilhão"},
    {"contagem_textos_bilhao.xlsx", "uniqueCount de um bilhão"},
};
INSTANTIATE_TEST_SUITE_P(Hostis, AvisoMentiroso, ::testing::ValuesIn(kAvisos), nomeDoCaso);

// Os hostis nascem das mesmas partes que esta pasta válida: se ela não abrisse, os erros
// acima não provariam nada sobre o defeito de cada um.
TEST(PastaHostilControle, PastaValidaDoGeradorAbreEDaOsTextos) {
    auto pasta = planilha::abrirPastaTrabalho(kHostis / "controle_valido.xlsx");
    ASSERT_EQ(pasta->quantidadePlanilhas(), 1);
    EXPECT_EQ(pasta->nomePlanilha(1), "Pesquisa");
    EXPECT_EQ(pasta->texto(1, 1), "item_8");
    EXPECT_EQ(pasta->texto(1, 2), "item_9");
    EXPECT_EQ(pasta->texto(2, 1), "3");
    EXPECT_EQ(pasta->texto(2, 2), "x");
}

TEST(PastaHostilControle, OrbeValidarConcluiAPastaValidaDoGerador) {
    PastaTemporaria programa;
    escreverListas(programa.caminho());
    escreverBytes(programa / "vrt.dll", "SBGR\r\n");
    ResultadoFilho r = rodarPrograma({ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020",
                                      (kHostis / "controle_valido.xlsx").string()},
                                     limites());
    // Cabeçalho fora do catálogo: concluída com críticas, e o arquivo de críticas existe.
    EXPECT_EQ(r.codigoSaida, 1) << r.descricao();
    EXPECT_TRUE(std::filesystem::exists(programa / "SBGR202003.vrt"));
}

}  // namespace
}  // namespace orbe::teste
