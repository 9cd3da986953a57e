#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

class RegrasVoo : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};
};

TEST_F(RegrasVoo, TipoDeVoo) {
    const Casos casos = {
        {"D", {true, "OK", "'D'", "'D'"}},
        {"i", {true, "OK", "'I'", "'I'"}},
        {"d", {true, "OK", "'D'", "'D'"}},
        {"DI", {false, "Valor [DI] inválido para tipo de voo.", "null", "'DI'"}},
        {"D ", {false, "Valor [D ] inválido para tipo de voo.", "null", "'D '"}},
        {"", {false, "Valor [Vazio] inválido para tipo de voo.", "null", "''"}},
        {"é", {false, "Valor [é] inválido para tipo de voo.", "null", "'é'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaTipoVooHVL(s); });
}

TEST_F(RegrasVoo, NumeroDoVoo) {
    const Casos casos = {
        {"7", {true, "OK", "0007", "'0007'"}},
        {"123", {true, "OK", "0123", "'0123'"}},
        {"9999", {true, "OK", "9999", "'9999'"}},
        {"+12", {true, "OK", "0012", "'0012'"}},
        {"$1F", {true, "OK", "0031", "'0031'"}},
        {"0", {false, "Valor [0] não é um número de voo válido.", "null", "'0000'"}},
        {"10000", {false, "Valor [10000] não é um número de voo válido.", "null", "'10000'"}},
        {"-5", {false, "Valor [-5] não é um número de voo válido.", "null", "'-0005'"}},
        {"-2147483648",
         {false, "Valor [-2147483] não é um número de voo válido.", "null", "'-2147483648'"}},
        {"12A", {false, "Valor [12A] não é um número de voo válido.", "null", "'12A'"}},
        {"12 ", {false, "Valor [12 ] não é um número de voo válido.", "null", "'12 '"}},
        {"", {false, "Valor [Vazio] não é um número de voo válido.", "null", "''"}},
        {"123456789012",
         {false, "Valor [12345678] não é um número de voo válido.", "null", "'123456789012'"}},
        // Sem maiúsculas, mas com as trocas de caracteres.
        {"ab'c\\defghij", {false, "Valor [ab´c/def] não é um número de voo válido.", "null", "'ab´c/defghij'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaNumeroVoo(s); });
}

TEST_F(RegrasVoo, QuantidadeDeEmbarques) {
    const std::string final = "] não esperado para quantidade de embarque.";
    const Casos casos = {
        {"", {true, "OK", "null", "''"}},
        {"   ", {true, "OK", "null", "'   '"}},
        {"0", {true, "OK", "0", "'0'"}},
        {"99", {true, "OK", "99", "'99'"}},
        {"100", {false, "Valor [100" + final, "null", "'100'"}},
        {"-1", {false, "Valor [-1" + final, "null", "'-1'"}},
        {"1,5", {false, "Valor [1,5" + final, "null", "'1,5'"}},
        {"abc", {false, "Valor [abc" + final, "null", "'abc'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaQtEmbarqueHVL(s); });
}

const std::string kNaoEncontrada = "] não encontrado na base de dados de empresas aéreas.";
const std::string kEmpresasAusente =
    "A biblioteca de Empresas Aéreas [vrt1.dll] não foi encontrada pelo sistema.";

TEST_F(RegrasVoo, EmpresaAereaNaLista) {
    pasta.gravar("vrt1.dll",
                 "GLOGol Linhas Aereas\r\n"
                 "TAM;Latam\r\n"
                 "azuAzul em minusculas\r\n"
                 "AB\r\n"
                 " ONE com branco\r\n"
                 "\xC9XX acentuada\r\n");
    const Casos casos = {
        {"GLO", {true, "OK", "'GLO'", "'GLO'"}},
        {"glo", {true, "OK", "'GLO'", "'GLO'"}},
        {"TAM", {true, "OK", "'TAM'", "'TAM'"}},
        {"ÉXX", {true, "OK", "'ÉXX'", "'ÉXX'"}},
        // Código em minúsculas na lista nunca coincide.
        {"azu", {false, "Valor [AZU" + kNaoEncontrada, "'AZU'", "'AZU'"}},
        // Linha de dois caracteres dá um código curto, que não coincide com nada.
        {"AB ", {false, "Valor [AB " + kNaoEncontrada, "'AB '", "'AB '"}},
        {" ON", {true, "OK", "' ON'", "' ON'"}},
        {"GL", {false, "Valor [GL" + kNaoEncontrada, "'GL'", "'GL'"}},
        {"GLOB", {false, "Valor [GLOB" + kNaoEncontrada, "'GLOB'", "'GLOB'"}},
        {"", {false, "Valor [" + kNaoEncontrada, "''", "''"}},
        {"XYZ", {false, "Valor [XYZ" + kNaoEncontrada, "'XYZ'", "'XYZ'"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaEmpresaHVL(s); });
}

TEST_F(RegrasVoo, EmpresaAereaSemLista) {
    // A mensagem da lista ausente só vale para textos de três caracteres.
    const Casos casos = {
        {"GLO", {false, kEmpresasAusente, "'GLO'", "'GLO'"}},
        {"GL", {false, "Valor [GL" + kNaoEncontrada, "'GL'", "'GL'"}},
        {"", {false, "Valor [" + kNaoEncontrada, "''", "''"}},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaEmpresaHVL(s); });
    // A lista pode aparecer no meio da execução: vale a partir da chamada seguinte.
    pasta.gravar("vrt1.dll", "GLO\n");
    conferir(regras.validaEmpresaHVL("GLO"), {true, "OK", "'GLO'", "'GLO'"});
}

}  // namespace
}  // namespace orbe::teste
