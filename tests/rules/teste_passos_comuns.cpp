#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

class PassosComuns : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};
};

TEST_F(PassosComuns, RegistroNasceVazioERecusado) {
    TSubVoHVL r;
    EXPECT_FALSE(r.getSucesso());
    EXPECT_TRUE(r.getMensagem().empty());
    EXPECT_TRUE(r.getValor().empty());
    EXPECT_TRUE(r.getDado().empty());
}

TEST_F(PassosComuns, TrocasDeCaracteresEmTodasAsRegras) {
    // a'b"c\d chega a toda regra, menos validaConexaoPax, como a´b´c/d.
    const std::string texto = "a'b\"c\\d";
    struct Caso {
        std::string regra;
        std::function<TSubVoHVL(ShortString)> chamar;
        Esperado esperado;
    };
    const std::string m = "a´b´c/d";
    const std::string M = "A´B´C/D";
    const std::string dm = "'" + m + "'";
    const std::string dM = "'" + M + "'";
    const std::vector<Caso> casos = {
        {"nota", [&](ShortString s) { return regras.validaNotaHVL(s, 1, 4, false); },
         {false, "Valor [" + m + "] não esperado para nota do item_13_1.", "null", dm}},
        {"tipo de voo", [&](ShortString s) { return regras.validaTipoVooHVL(s); },
         {false, "Valor [" + M + "] inválido para tipo de voo.", "null", dM}},
        {"sexo", [&](ShortString s) { return regras.validaSexoHVL(s); },
         {false, "Valor [" + M + "] não esperado para sexo.", dM, dM}},
        {"idade", [&](ShortString s) { return regras.validaIdadeHVL(s); },
         {false, "Valor [" + m + "] não esperado para idade.", "null", dm}},
        {"escolaridade", [&](ShortString s) { return regras.validaEscolaridadeHVL(s); },
         {false, "Valor [" + M + "] não esperado para escolaridade.", "null", dM}},
        {"tipo de acesso", [&](ShortString s) { return regras.validaTipoAcessoHVL(s); },
         {false, "Valor [" + m + "] inválido para tipo de acesso.", "null", dm}},
        {"nota geral", [&](ShortString s) { return regras.validaNotaGeralHVL(s); },
         {false, "Valor [" + m + "] não esperado para nota geral.", "null", dm}},
        {"embarques", [&](ShortString s) { return regras.validaQtEmbarqueHVL(s); },
         {false, "Valor [" + m + "] não esperado para quantidade de embarque.", "null", dm}},
        {"número do voo", [&](ShortString s) { return regras.validaNumeroVoo(s); },
         {false, "Valor [" + m + "] não é um número de voo válido.", "null", dm}},
        {"aeroporto", [&](ShortString s) { return regras.validaAeroportoHVL(s, "SBGR"); },
         {false, "Valor [" + M + "] não esperado para o código ICAO do aeroporto.", dM, dM}},
        {"empresa", [&](ShortString s) { return regras.validaEmpresaHVL(s); },
         {false, "Valor [" + M + "] não encontrado na base de dados de empresas aéreas.", dM, dM}},
        {"data", [&](ShortString s) { return regras.validaDataHVL(s, "032020"); },
         {false, "Valor [" + m + "] não é uma data válida.", "null", dm}},
        {"hora", [&](ShortString s) { return regras.validaHoraHVL(s); },
         {false, "Valor [" + m + "] não é uma hora válida.", " null", dm}},
        {"localidade", [&](ShortString s) { return regras.validaLocalEntrevistaHVL(s); },
         {true, "OK", dM, dM}},
        {"pesquisador", [&](ShortString s) { return regras.validaNomeHVL(s, 1); },
         {true, "OK", dm, dm}},
        {"destino", [&](ShortString s) { return regras.validaNomeHVL(s, 4); },
         {false, "Valor [" + M + "] não esperado para destino final do entrevistado!", dm, dm}},
        {"conexão", [&](ShortString s) { return regras.validaConexaoPax(s); },
         {false, "Valor [A'B\"C\\D] conexão passageiro deve ser S ou N.", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.regra);
        ShortString doChamador(texto);
        conferir(c.chamar(doChamador), c.esperado);
        EXPECT_EQ(doChamador.view(), texto);  // a regra trabalha na sua cópia
    }
}

TEST_F(PassosComuns, MensagemCortadaEm255) {
    // Texto de 255 caracteres: a mensagem guarda os primeiros 255 e perde o final fixo.
    const std::string longo(255, 'x');
    const std::string abertura = "Valor [";
    auto sexo = regras.validaSexoHVL(longo);
    EXPECT_EQ(sexo.getMensagem().view(), abertura + std::string(248, 'X'));
    EXPECT_EQ(sexo.getDado().view(), "'" + std::string(254, 'X'));
    auto nota = regras.validaNotaHVL(longo, 1, 4, false);
    EXPECT_EQ(nota.getMensagem().view(), abertura + std::string(248, 'x'));
    EXPECT_EQ(nota.getValor().view(), "null");

    // Texto de 230: o final fixo entra pela metade, cortado no byte 255.
    const std::string medio(230, 'x');
    const std::string final = w("] não esperado para sexo.");
    auto cortada = regras.validaSexoHVL(medio);
    EXPECT_EQ(cortada.getMensagem().size(), 255u);
    EXPECT_EQ(cortada.getMensagem().view(), abertura + std::string(230, 'X') + final.substr(0, 18));
}

}  // namespace
}  // namespace orbe::teste
