#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

class RegrasPerfilLocal : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};
};

TEST_F(RegrasPerfilLocal, Sexo) {
    const Casos casos = {
        {"m", {true, "OK", "'M'", "'M'"}},
        {"f", {true, "OK", "'F'", "'F'"}},
        {"MASCULINO", {false, "Valor [MASCULINO] não esperado para sexo.", "'MASCULINO'", "'MASCULINO'"}},
        {"M ", {false, "Valor [M ] não esperado para sexo.", "'M '", "'M '"}},
        {"", {false, "Valor [Vazio] não esperado para sexo.", "''", "''"}},
        {"é", {false, "Valor [é] não esperado para sexo.", "'é'", "'é'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaSexoHVL(s); });
}

TEST_F(RegrasPerfilLocal, FaixaEtaria) {
    const std::string fora = "] não está dentro de uma faixa etária esperada.";
    const std::string invalida = "] não esperado para idade.";
    const Casos casos = {
        {"", {true, "OK", "null", "''"}},
        {"  ", {true, "OK", "null", "'  '"}},
        {"1", {true, "OK", "1", "'1'"}},
        {"8", {true, "OK", "8", "'8'"}},
        {"03", {true, "OK", "03", "'03'"}},
        {"+3", {true, "OK", "+3", "'+3'"}},
        {"0", {false, "Valor [0" + fora, "0", "'0'"}},
        {"9", {false, "Valor [9" + fora, "9", "'9'"}},
        {"-3", {false, "Valor [-3" + fora, "-3", "'-3'"}},
        {"2A", {false, "Valor [2A" + invalida, "null", "'2A'"}},
        {"2a", {false, "Valor [2a" + invalida, "null", "'2a'"}},
        {"1,5", {false, "Valor [1,5" + invalida, "null", "'1,5'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaIdadeHVL(s); });
}

TEST_F(RegrasPerfilLocal, Escolaridade) {
    const std::string final = "] não esperado para escolaridade.";
    const Casos casos = {
        {"", {true, "OK", "null", "''"}},
        {"6", {true, "OK", "6", "'6'"}},
        {"1", {true, "OK", "1", "'1'"}},
        {"7", {false, "Valor [7" + final, "7", "'7'"}},
        {"0", {false, "Valor [0" + final, "0", "'0'"}},
        {"x", {false, "Valor [X" + final, "null", "'X'"}},
        // Maiúsculas: $a vira $A, hexadecimal 10, fora da faixa.
        {"$a", {false, "Valor [$A" + final, "$A", "'$A'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaEscolaridadeHVL(s); });
}

TEST_F(RegrasPerfilLocal, TipoDeAcesso) {
    const Casos casos = {
        {"", {true, "OK", "null", "''"}},
        {"7", {true, "OK", "7", "'7'"}},
        {"8", {false, "Valor [8] fora da faixa de tipo de acesso.", "null", "'8'"}},
        {"0", {false, "Valor [0] fora da faixa de tipo de acesso.", "null", "'0'"}},
        {"A", {false, "Valor [A] inválido para tipo de acesso.", "null", "'A'"}},
        {"a", {false, "Valor [a] inválido para tipo de acesso.", "null", "'a'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaTipoAcessoHVL(s); });
}

TEST_F(RegrasPerfilLocal, CodigoDoAeroporto) {
    struct Caso {
        std::string texto;
        std::string comparar;
        Esperado esperado;
    };
    const std::string final = "] não esperado para o código ICAO do aeroporto.";
    const std::vector<Caso> casos = {
        {"sbgr", "SBGR", {true, "OK", "'SBGR'", "'SBGR'"}},
        {"SBGR", "SBGR", {true, "OK", "'SBGR'", "'SBGR'"}},
        // O código da janela não passa a maiúsculas: em minúsculas, nada coincide.
        {"sbgr", "sbgr", {false, "Valor [SBGR" + final, "'SBGR'", "'SBGR'"}},
        {"SBGRX", "SBGR", {false, "Valor [SBGRX" + final, "'SBGRX'", "'SBGRX'"}},
        {"SBG", "SBGR", {false, "Valor [SBG" + final, "'SBG'", "'SBG'"}},
        {"", "SBGR", {false, "Valor [Vazio" + final, "''", "''"}},
        {"", "", {true, "OK", "''", "''"}},
        // O código da janela também não recebe as trocas de caracteres.
        {"SB'X", "SB'X", {false, "Valor [SB´X" + final, "'SB´X'", "'SB´X'"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("texto [" + c.texto + "] janela [" + c.comparar + "]");
        conferir(regras.validaAeroportoHVL(w(c.texto), w(c.comparar)), c.esperado);
    }
}

TEST_F(RegrasPerfilLocal, LocalDaEntrevista) {
    const Casos casos = {
        {"", {false, "Valor [] não esperado para localidade.", "''", "''"}},
        {"a", {true, "OK", "'A'", "'A'"}},
        {"7", {true, "OK", "'7'", "'7'"}},
        {"-", {true, "OK", "'-'", "'-'"}},
        {"sala de embarque é", {true, "OK", "'SALA DE EMBARQUE é'", "'SALA DE EMBARQUE é'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaLocalEntrevistaHVL(s); });
}

}  // namespace
}  // namespace orbe::teste
