// Quais formatos de número são de data ou hora.

#include <gtest/gtest.h>

#include "sheet/comum/formato_data.h"

namespace orbe::planilha {
namespace {

TEST(FormatoData, FormatosEmbutidos) {
    for (int id = 0; id <= 200; ++id) {
        bool data = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
        EXPECT_EQ(formatoEmbutidoEData(id), data) << id;
    }
}

TEST(FormatoData, CodigosProprios) {
    const std::vector<std::pair<const char*, bool>> casos = {
        {"dd/mm/yyyy", true},
        {"dd/mm/yyyy;@", true},
        {"DD/MM/YYYY", true},
        {"[$-416]d\\-mmm\\-yy;@", true},
        {"[h]:mm", true},
        {"[mm]:ss", true},
        {"[ss]", true},
        {"hh:mm:ss AM/PM", true},
        {"yyyy", true},
        {"mm", true},
        {"General", false},
        {"0.00", false},
        {"#,##0", false},
        {"#,##0.00 \"dias\"", false},
        {"0 \"d\"", false},
        {"[Red]0.00", false},
        {"[Blue]#,##0;[Red]-#,##0", false},
        {"[$R$-416] #,##0.00", false},
        {"\\d0", false},
        {"_d0", false},
        {"*s0", false},
        {"0.00E+00", false},
        {"@", false},
        {"", false},
        {"\"sem fim", false},
        {"[sem fim", false},
        {"0 \"h\" \\m _s *y d", true},
    };
    for (const auto& [codigo, data] : casos) EXPECT_EQ(codigoFormatoEData(codigo), data) << codigo;
}

}  // namespace
}  // namespace orbe::planilha
