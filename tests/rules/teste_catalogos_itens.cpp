#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"
#include "rules/catalogos_itens.h"
#include "rules/layout_classes.h"

namespace orbe::teste {
namespace {

using layout::ColunaFixa;

class Catalogos : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};

    ShortString doCatalogo(int classe, std::uint8_t i) const {
        switch (classe) {
            case 1: return regras.itensNotaI(i);
            case 2: return regras.itensNotaII(i);
            case 3: return regras.itensNotaIII(i);
            case 4: return regras.itensNotaIV(i);
            case 5: return regras.itensNotaV(i);
            case 6: return regras.itensNotaVI(i);
            case 7: return regras.itensNotaVII(i);
            default: return {};
        }
    }
};

TEST_F(Catalogos, PosicoesConhecidas) {
    struct Caso {
        int classe;
        std::uint8_t i;
        std::string nome;
    };
    const std::vector<Caso> casos = {
        {1, 1, "item_12_1"}, {1, 34, "item_30"},   {1, 35, "aeroporto"},  {1, 53, "nota_geral"},
        {2, 1, "item_14_1"}, {2, 33, "item_32"},   {2, 34, "aeroporto"},  {2, 52, "nota_geral"},
        {3, 1, "item_11_1"}, {3, 33, "item_29"},   {3, 34, "aeroporto"},  {3, 52, "nota_geral"},
        {4, 1, "item_13_1"}, {4, 32, "item_30"},   {4, 33, "aeroporto"},  {4, 51, "nota_geral"},
        {5, 1, "item_8"},    {5, 31, "item_36"},   {5, 32, "aeroporto"},  {5, 49, "conexao_pax"},
        {6, 1, "item_7"},    {6, 13, "item_19"},   {6, 14, "aeroporto"},  {6, 31, "conexao_pax"},
        {7, 1, "item_1"},    {7, 31, "item_29"},   {7, 32, "aeroporto"},  {7, 49, "conexao_pax"},
        // Logo após a última coluna, as classes IV a VII dizem "ERRO".
        {4, 52, "ERRO"},     {5, 50, "ERRO"},      {6, 32, "ERRO"},       {7, 50, "ERRO"},
        // Fora do catálogo: texto vazio (posição 0, além de nota_geral, além de "ERRO").
        {1, 0, ""},          {7, 0, ""},           {1, 54, ""},           {2, 53, ""},
        {3, 53, ""},         {4, 53, ""},          {6, 33, ""},           {5, 255, ""},
        // Itens de conexão, pelos nomes da tabela da conexão.
        {4, 8, "item_15_3"}, {4, 9, "item_15_4"},  {4, 13, "item_19"},    {4, 24, "item_25_1"},
        {4, 25, "item_25_2"}, {4, 26, "item_26_1"}, {4, 27, "item_26_2"}, {4, 29, "item_28"},
        {5, 15, "item_20"},  {5, 20, "item_25"},   {5, 27, "item_32"},    {5, 29, "item_34"},
        {5, 30, "item_35"},  {6, 10, "item_16"},   {6, 12, "item_18"},    {7, 15, "item_13"},
        {7, 20, "item_18"},  {7, 23, "item_21"},   {7, 26, "item_24"},    {7, 27, "item_25"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("classe " + std::to_string(c.classe) + " posição " + std::to_string(c.i));
        EXPECT_EQ(doCatalogo(c.classe, c.i).view(), c.nome);
        EXPECT_EQ(itensNota(static_cast<std::uint8_t>(c.classe), c.i).view(), c.nome);
    }
}

TEST_F(Catalogos, BlocoFixoDeCadaClasse) {
    const std::array<std::string, 19> fixas = {
        "aeroporto", "dia_voo",     "dia_entrevista", "hora_entrevista", "local_entrevista",
        "nome_pesq", "nome_pax",    "contato_pax",    "genero",          "idade",
        "escolaridade", "tipo_voo", "num_voo",        "empresa_aerea",   "qt_embarque",
        "destino_final", "tipo_acesso", "conexao_pax", "nota_geral"};
    const std::array<int, 7> primeiraFixa = {35, 34, 34, 33, 32, 14, 32};
    const std::array<int, 7> colunas = {53, 52, 52, 51, 49, 31, 49};
    for (int classe = 1; classe <= 7; ++classe) {
        int inicio = primeiraFixa[static_cast<std::size_t>(classe - 1)];
        int fim = colunas[static_cast<std::size_t>(classe - 1)];
        EXPECT_EQ(layout::quantidadeColunas(classe), fim);
        EXPECT_EQ(layout::colunasNota(classe), inicio - 1);
        for (int p = inicio; p <= fim; ++p) {
            SCOPED_TRACE("classe " + std::to_string(classe) + " posição " + std::to_string(p));
            const std::string& nome = fixas[static_cast<std::size_t>(p - inicio)];
            EXPECT_EQ(doCatalogo(classe, static_cast<std::uint8_t>(p)).view(), nome);
            auto coluna = layout::colunaFixaNaPosicao(classe, p);
            ASSERT_TRUE(coluna.has_value());
            EXPECT_EQ(layout::posicaoColunaFixa(classe, *coluna), p);
        }
        for (int p = 1; p < inicio; ++p) {
            SCOPED_TRACE("classe " + std::to_string(classe) + " posição " + std::to_string(p));
            EXPECT_TRUE(doCatalogo(classe, static_cast<std::uint8_t>(p)).view().starts_with("item_"));
            EXPECT_TRUE(layout::colunaDeNota(classe, p));
            EXPECT_FALSE(layout::colunaFixaNaPosicao(classe, p).has_value());
        }
        EXPECT_FALSE(layout::colunaFixaNaPosicao(classe, fim + 1).has_value());
        EXPECT_EQ(layout::posicaoColunaFixa(classe, ColunaFixa::nota_geral), classe <= 4 ? fim : 0);
    }
}

TEST_F(Catalogos, ColunasQueAExecucaoLeEmCadaLinha) {
    struct Caso {
        int classe;
        int data, hora, pesquisador, conexao;
    };
    const std::vector<Caso> casos = {{4, 35, 36, 38, 50}, {5, 34, 35, 37, 49}, {6, 16, 17, 19, 31},
                                     {7, 34, 35, 37, 49}};
    for (const auto& c : casos) {
        SCOPED_TRACE("classe " + std::to_string(c.classe));
        EXPECT_EQ(layout::posicaoColunaFixa(c.classe, ColunaFixa::dia_entrevista), c.data);
        EXPECT_EQ(layout::posicaoColunaFixa(c.classe, ColunaFixa::hora_entrevista), c.hora);
        EXPECT_EQ(layout::posicaoColunaFixa(c.classe, ColunaFixa::nome_pesq), c.pesquisador);
        EXPECT_EQ(layout::posicaoColunaFixa(c.classe, ColunaFixa::conexao_pax), c.conexao);
    }
    EXPECT_EQ(layout::quantidadeColunas(0), 0);
    EXPECT_EQ(layout::quantidadeColunas(8), 0);
    EXPECT_FALSE(layout::colunaDeNota(8, 1));
}

TEST_F(Catalogos, ClassesIIeIIIDiferemSoNasNotas) {
    for (std::uint8_t p = 34; p <= 52; ++p) EXPECT_EQ(regras.itensNotaII(p), regras.itensNotaIII(p));
    EXPECT_NE(regras.itensNotaII(1), regras.itensNotaIII(1));
}

TEST_F(Catalogos, NomesSoDeMinusculasDigitosESublinhado) {
    for (int classe = 1; classe <= 7; ++classe) {
        for (int p = 1; p <= layout::quantidadeColunas(classe); ++p) {
            std::string_view nome = nomeColuna(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(p));
            SCOPED_TRACE("classe " + std::to_string(classe) + " posição " + std::to_string(p));
            ASSERT_FALSE(nome.empty());
            for (char c : nome) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << nome;
        }
    }
}

}  // namespace
}  // namespace orbe::teste
