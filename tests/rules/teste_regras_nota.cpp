#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "base/erro.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

struct CasoNota {
    std::string texto;
    std::uint8_t index;
    std::uint8_t anexo;
    bool conexao;
    Esperado esperado;
};

const std::string kConexao = ", para resposta de pax em conexao.";

class RegrasNota : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};
};

TEST_F(RegrasNota, ItemDeConexaoDaClasseIV) {
    // Posição 8 da classe IV: item_15_3, que fica vazio para passageiro em conexão.
    const std::vector<CasoNota> casos = {
        {"", 8, 4, true, {true, "OK", "null", "''"}},
        {"  ", 8, 4, true, {false, "Valor [  ] não esperado para nota do item_15_3.", "null", "'  '"}},
        {"3", 8, 4, true, {false, "Valor [3] fora da faixa de nota do item_15_3" + kConexao, "null", "'3'"}},
        {"x", 8, 4, true, {false, "Valor [x] fora da faixa de nota do item_15_3" + kConexao, "null", "'x'"}},
        {"", 8, 4, false, {true, "OK", "null", "''"}},
        {"3", 8, 4, false, {true, "OK", "3", "'3'"}},
        {"1", 8, 4, false, {true, "OK", "1", "'1'"}},
        {"5", 8, 4, false, {true, "OK", "5", "'5'"}},
        {"0", 8, 4, false, {false, "Valor [0] fora da faixa de nota do item_15_3.", "null", "'0'"}},
        {"6", 8, 4, false, {false, "Valor [6] fora da faixa de nota do item_15_3" + kConexao, "null", "'6'"}},
        {"-1", 8, 4, false, {false, "Valor [-1] fora da faixa de nota do item_15_3" + kConexao, "null", "'-1'"}},
        {"x", 8, 4, false, {false, "Valor [x] não esperado para nota do item_15_3.", "null", "'x'"}},
        {"  ", 8, 4, false, {false, "Valor [  ] não esperado para nota do item_15_3.", "null", "'  '"}},
        // O aparo vale só para a admissão; a leitura da nota usa o texto como veio.
        {"3 ", 8, 4, false, {false, "Valor [3 ] não esperado para nota do item_15_3.", "null", "'3 '"}},
        {"3'", 8, 4, false, {false, "Valor [3´] não esperado para nota do item_15_3.", "null", "'3´'"}},
        // Último item de conexão da classe IV: a escala de 0 a 10 não vale aqui.
        {"7", 29, 4, false, {false, "Valor [7] fora da faixa de nota do item_28" + kConexao, "null", "'7'"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("texto [" + c.texto + "] conexao " + std::to_string(c.conexao));
        conferir(regras.validaNotaHVL(w(c.texto), c.index, c.anexo, c.conexao), c.esperado);
    }
}

TEST_F(RegrasNota, ItensComunsEEscalaDeZeroADez) {
    const std::vector<CasoNota> casos = {
        // item_13_1 não é de conexão: a conexão não importa.
        {"4", 1, 4, true, {true, "OK", "4", "'4'"}},
        {"x", 1, 4, true, {false, "Valor [x] não esperado para nota do item_13_1.", "null", "'x'"}},
        {" 3", 1, 4, false, {true, "OK", " 3", "' 3'"}},
        {"3 ", 1, 4, false, {false, "Valor [3 ] não esperado para nota do item_13_1.", "null", "'3 '"}},
        {"+3", 1, 4, false, {true, "OK", "+3", "'+3'"}},
        {"$3", 1, 4, false, {true, "OK", "$3", "'$3'"}},
        {"0x5", 1, 4, false, {true, "OK", "0x5", "'0x5'"}},
        {"3,5", 1, 4, false, {false, "Valor [3,5] não esperado para nota do item_13_1.", "null", "'3,5'"}},
        {"3'", 1, 4, false, {false, "Valor [3´] não esperado para nota do item_13_1.", "null", "'3´'"}},
        {"0", 1, 4, false, {false, "Valor [0] fora da faixa de nota do item_13_1.", "null", "'0'"}},
        {"6", 1, 4, false, {false, "Valor [6] fora da faixa de nota do item_13_1.", "null", "'6'"}},
        {"", 1, 4, false, {true, "OK", "null", "''"}},
        // Classe V, item_34 a item_36 vão de 0 a 10; o item_33 ao lado, não.
        {"0", 29, 5, false, {true, "OK", "0", "'0'"}},
        {"10", 29, 5, false, {true, "OK", "10", "'10'"}},
        {"10", 31, 5, true, {true, "OK", "10", "'10'"}},
        {"11", 29, 5, false, {false, "Valor [11] fora da faixa de nota do item_34.", "null", "'11'"}},
        {"-1", 30, 5, false, {false, "Valor [-1] fora da faixa de nota do item_35.", "null", "'-1'"}},
        {"0", 28, 5, false, {false, "Valor [0] fora da faixa de nota do item_33.", "null", "'0'"}},
        {"10", 29, 7, false, {true, "OK", "10", "'10'"}},
        {"11", 31, 7, false, {false, "Valor [11] fora da faixa de nota do item_29.", "null", "'11'"}},
        // Classe V, item_8 é de conexão: 10 passa da faixa de admissão.
        {"10", 1, 5, false, {false, "Valor [10] fora da faixa de nota do item_8" + kConexao, "null", "'10'"}},
        {"3", 1, 5, true, {false, "Valor [3] fora da faixa de nota do item_8" + kConexao, "null", "'3'"}},
        {"4", 15, 7, true, {false, "Valor [4] fora da faixa de nota do item_13" + kConexao, "null", "'4'"}},
        {"4", 10, 6, true, {false, "Valor [4] fora da faixa de nota do item_16" + kConexao, "null", "'4'"}},
        {"4", 13, 6, true, {true, "OK", "4", "'4'"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("texto [" + c.texto + "] posição " + std::to_string(c.index) + " classe " +
                     std::to_string(c.anexo));
        conferir(regras.validaNotaHVL(w(c.texto), c.index, c.anexo, c.conexao), c.esperado);
    }
}

TEST_F(RegrasNota, ClassesSemNotaRecusamTudoComFinalDeConexao) {
    const std::vector<CasoNota> casos = {
        {"3", 1, 1, false, {false, "Valor [3] fora da faixa de nota do item_12_1" + kConexao, "null", "'3'"}},
        {"", 1, 2, false, {false, "Valor [Vazio] fora da faixa de nota do item_14_1" + kConexao, "null", "''"}},
        {"x", 33, 3, true, {false, "Valor [x] fora da faixa de nota do item_29" + kConexao, "null", "'x'"}},
        // Classe desconhecida: o nome do item fica vazio.
        {"3", 1, 0, false, {false, "Valor [3] fora da faixa de nota do " + kConexao, "null", "'3'"}},
        {"3", 1, 8, false, {false, "Valor [3] fora da faixa de nota do " + kConexao, "null", "'3'"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("texto [" + c.texto + "] classe " + std::to_string(c.anexo));
        conferir(regras.validaNotaHVL(w(c.texto), c.index, c.anexo, c.conexao), c.esperado);
    }
}

TEST_F(RegrasNota, ConexaoNotaAdmiteOuRecusa) {
    struct Caso {
        std::string nota;
        std::uint8_t i;
        std::uint8_t tipo;
        bool conexao;
        bool admite;
    };
    const std::vector<Caso> casos = {
        {"", 8, 4, true, true},    {" \t", 8, 4, true, true}, {"3", 8, 4, true, false},
        {"x", 8, 4, true, false},  {"", 8, 4, false, true},   {" 0 ", 8, 4, false, true},
        {"5", 8, 4, false, true},  {"6", 8, 4, false, false}, {"-1", 8, 4, false, false},
        {"x", 1, 4, false, true},  {"x", 1, 4, true, true},   {"", 1, 1, false, false},
        {"3", 34, 1, false, false}, {"3", 1, 3, true, false}, {"", 12, 6, true, true},
        {"9", 12, 6, false, false}, {"9", 13, 6, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("nota [" + c.nota + "] tipo " + std::to_string(c.tipo) + " i " + std::to_string(c.i));
        EXPECT_EQ(regras.conexaoNota(c.nota, c.tipo, c.i, c.conexao), c.admite);
    }
}

TEST_F(RegrasNota, ConexaoNotaLancaErroQuandoNaoEInteiro) {
    EXPECT_THROW_MSG(regras.conexaoNota("x", 4, 8, false), "'x' não é um valor inteiro válido");
    EXPECT_THROW_MSG(regras.conexaoNota("3,5", 5, 1, false), "'3,5' não é um valor inteiro válido");
    EXPECT_THROW_MSG(regras.conexaoNota(w("3´"), 7, 27, false), "'3´' não é um valor inteiro válido");
    EXPECT_THROW_MSG(regras.conexaoNota(" abc ", 6, 10, false), "'abc' não é um valor inteiro válido");
}

TEST_F(RegrasNota, NotaGeral) {
    const Casos casos = {
        {"", {true, "OK", "null", "''"}},
        {"   ", {true, "OK", "null", "'   '"}},
        {"0", {true, "OK", "0", "'0'"}},
        {"10", {true, "OK", "10", "'10'"}},
        {"$A", {true, "OK", "$A", "'$A'"}},
        {"11", {false, "Valor [11] fora da faixa de nota geral.", "null", "'11'"}},
        {"-1", {false, "Valor [-1] fora da faixa de nota geral.", "null", "'-1'"}},
        {"ótimo", {false, "Valor [ótimo] não esperado para nota geral.", "null", "'ótimo'"}},
        {"7,5", {false, "Valor [7,5] não esperado para nota geral.", "null", "'7,5'"}},
        {"9\"", {false, "Valor [9´] não esperado para nota geral.", "null", "'9´'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaNotaGeralHVL(s); });
}

TEST_F(RegrasNota, ConexaoPassageiro) {
    const Casos casos = {
        {"s", {true, "OK", "'S'", "'S'"}},
        {"N", {true, "OK", "'N'", "'N'"}},
        {"n", {true, "OK", "'N'", "'N'"}},
        {"", {false, "Valor [Vazio] conexão passageiro deve ser S ou N.", "", ""}},
        {"sim", {false, "Valor [SIM] conexão passageiro deve ser S ou N.", "", ""}},
        {" S", {false, "Valor [ S] conexão passageiro deve ser S ou N.", "", ""}},
        {"S'", {false, "Valor [S'] conexão passageiro deve ser S ou N.", "", ""}},
        {"a'b\"c\\d", {false, "Valor [A'B\"C\\D] conexão passageiro deve ser S ou N.", "", ""}},
        {"é", {false, "Valor [é] conexão passageiro deve ser S ou N.", "", ""}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaConexaoPax(s); });
}

}  // namespace
}  // namespace orbe::teste
