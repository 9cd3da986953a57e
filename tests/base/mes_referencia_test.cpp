// O mês de referência lido do texto da edição "Mês e Ano".

#include <gtest/gtest.h>

#include <optional>

#include "base/mes_referencia.h"
#include "tests/apoio/erro_esperado.h"

namespace orbe::teste {
namespace {

using ::testing::HasSubstr;

// Exercises a month reference kept as raw text and read in two ways. The date side demands a valid
// month and throws otherwise, while the text side cuts fixed positions and accepts whatever was
// typed. Each table row builds one object and compares its answers, so a case shares no state with
// the next.
TEST(MesReferencia, PrimeiroDiaPelaMascara) {
    struct Caso {
        const char* mes;
        std::optional<Data> dia;
    };
    // An empty optional marks text that must throw. A blank may lead the month (" 3/2020") but not
    // follow it, and "3/2020" fails because the mask positions shift.
    const Caso casos[] = {
        {"02/2020", Data{2020, 2, 1}},  {"12/1999", Data{1999, 12, 1}}, {" 3/2020", Data{2020, 3, 1}},
        {"3 /2020", std::nullopt},      {"13/2020", std::nullopt},      {"00/2020", std::nullopt},
        {"  /2020", std::nullopt},      {"03/20  ", std::nullopt},      {"03-2020", std::nullopt},
        {"3/2020", std::nullopt},       {"03/0000", std::nullopt},      {"", std::nullopt},
        {"  /    ", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mes);
        const MesReferencia mes(c.mes);
        if (c.dia) {
            EXPECT_EQ(mes.primeiroDia(), *c.dia);
        } else {
            EXPECT_THROW_MSG(mes.primeiroDia(), "\"01/" + std::string(c.mes) +
                                                    "\" não é uma data válida: o mês de referência deve ser "
                                                    "mm/aaaa, como 03/2020.");
            EXPECT_THROW_MSG(mes.anoMes(), HasSubstr("não é uma data válida"));
        }
    }
    EXPECT_EQ(MesReferencia("02/2020").anoMes(), "202002");
    // The leading blank becomes a zero here, so names built from this value keep six digits.
    EXPECT_EQ(MesReferencia(" 3/2020").anoMes(), "202003");
}

// As partes vão como estão, brancos incluídos: a regra de data e o nome da cópia CSV as usam
// assim; um texto curto dá partes vazias em vez de falhar.
TEST(MesReferencia, PartesComoDigitadas) {
    struct Caso {
        const char* texto;
        const char* parteMes;
        const char* parteAno;
        const char* semBarras;
    };
    // The cut goes by position, not by the slash: "3/2020" gives "3/" (positions 0 and 1) and
    // "020" (from position 3), yet dropping slashes gives "32020".
    const Caso casos[] = {
        {"03/2020", "03", "2020", "032020"}, {" 3/2020", " 3", "2020", " 32020"},
        {"  /    ", "  ", "    ", "      "}, {"3/2020", "3/", "020", "32020"},
        {"03", "03", "", "03"},               {"", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const MesReferencia mes(c.texto);
        EXPECT_EQ(mes.texto(), c.texto);
        EXPECT_EQ(mes.parteMes(), c.parteMes);
        EXPECT_EQ(mes.parteAno(), c.parteAno);
        EXPECT_EQ(mes.referenciaData(), std::string(c.parteMes) + c.parteAno);
        EXPECT_EQ(mes.semBarras(), c.semBarras);
    }
}

// Only the exact untouched mask counts as not typed; an empty string or a mask one blank short
// already counts as typed.
TEST(MesReferencia, NadaDigitadoSoComOTextoIntocado) {
    EXPECT_FALSE(MesReferencia().digitado());
    EXPECT_EQ(MesReferencia().texto(), "  /    ");
    EXPECT_FALSE(MesReferencia("  /    ").digitado());
    for (const char* texto : {"  /2020", " 3/2020", "", "  /   ", "03/2020"}) EXPECT_TRUE(MesReferencia(texto).digitado()) << texto;
}

}  // namespace
}  // namespace orbe::teste
