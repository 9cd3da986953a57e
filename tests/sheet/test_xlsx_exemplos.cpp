// Os exemplos .xlsx pelo leitor direto: o que a tabela comum dos produtores não confere
// (o valor de cada célula dá, pela conversão padrão, o mesmo texto; planilhas fora da faixa).

#include <gtest/gtest.h>

#include "base/erro.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {


namespace fs = std::filesystem;

struct Exemplo {
    const char* arquivo;
    const char* tabela;
};

class ExemplosXlsx : public ::testing::TestWithParam<Exemplo> {};

TEST_P(ExemplosXlsx, ValorETextoDeCadaCelulaConcordam) {
    auto pasta = abrirXlsx(fs::path(ORBE_FIXTURES) / GetParam().arquivo);
    int ultimaLinha = 0, ultimaColuna = 0;
    for (const auto& e : teste::lerTextosEsperados(fs::path(ORBE_FIXTURES) / GetParam().tabela))
        if (e.planilha == pasta->nomePlanilha(1)) {
            ultimaLinha = std::max(ultimaLinha, e.linha);
            ultimaColuna = std::max(ultimaColuna, e.coluna);
        }
    ASSERT_GT(ultimaLinha, 1);
    for (int l = 1; l <= ultimaLinha + 1; ++l)
        for (int c = 1; c <= ultimaColuna + 1; ++c) {
            ValorCelula v = pasta->valor(l, c);
            EXPECT_EQ(paraTexto(v), pasta->texto(l, c)) << referenciaCelula(l, c);
        }
}

TEST_P(ExemplosXlsx, PlanilhaForaDaFaixaEErroClaro) {
    const fs::path caminho = fs::path(ORBE_FIXTURES) / GetParam().arquivo;
    auto pasta = abrirXlsx(caminho);
    int n = pasta->quantidadePlanilhas();
    for (int i : {0, -1, n + 1}) {
        const std::string esperada = "O arquivo " + caminho.string() + " não tem a planilha " + std::to_string(i) + ".";
        EXPECT_THROW_MSG(pasta->nomePlanilha(i), esperada);
        EXPECT_THROW_MSG(pasta->salvarCsv(i, fs::temp_directory_path() / "nao_deve_existir.csv"), esperada);
    }
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "nao_deve_existir.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Produtores, ExemplosXlsx,
    ::testing::Values(Exemplo{"pesquisa_v_openpyxl.xlsx", "textos_esperados_pesquisa_v.tsv"},
                      Exemplo{"pesquisa_v_libreoffice.xlsx", "textos_esperados_pesquisa_v.tsv"},
                      Exemplo{"pesquisa_v_excel.xlsx", "textos_esperados_pesquisa_v_excel.tsv"},
                      Exemplo{"pesquisa_v_excel_erro.xlsx", "textos_esperados_pesquisa_v_excel_erro.tsv"}),
    [](const ::testing::TestParamInfo<Exemplo>& p) {
        std::string n = p.param.arquivo;
        return n.substr(0, n.find('.'));
    });

}  // namespace
}  // namespace orbe::planilha
