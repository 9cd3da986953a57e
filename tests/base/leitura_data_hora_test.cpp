#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "base/regional.h"

namespace {

using orbe::Data;
using orbe::regional::Hora;
using orbe::regional::lerData;
using orbe::regional::lerHora;

bool operator==(const Hora& a, const Hora& b) {
    return a.hora == b.hora && a.minuto == b.minuto && a.segundo == b.segundo;
}

struct CasoData {
    std::string_view texto;
    std::optional<Data> esperado;
};

void conferirDatas(std::initializer_list<CasoData> casos, int anoAtual) {
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "] ano atual " << anoAtual);
        const auto lida = lerData(c.texto, anoAtual);
        ASSERT_EQ(lida.has_value(), c.esperado.has_value());
        if (lida) {
            EXPECT_EQ(*lida, *c.esperado);
        }
    }
}

TEST(LerData, FormasAceitas) {
    conferirDatas(
        {
            {"15/03/2020", Data{2020, 3, 15}},
            {"5/3/2020", Data{2020, 3, 5}},
            {"15 / 03 / 2020", Data{2020, 3, 15}},
            {"  15/03/2020", Data{2020, 3, 15}},
            {"15/03/2020/", Data{2020, 3, 15}},
            {"15/03/2020 / ", Data{2020, 3, 15}},
            {"15/03/2020  ", Data{2020, 3, 15}},
            {"15/03/20", Data{2020, 3, 15}},
            {"015/0003/2020", Data{2020, 3, 15}},  // zeros à esquerda não contam nos quatro dígitos
            {"1/1/1", Data{2001, 1, 1}},
        },
        2020);
}

TEST(LerData, FormasRecusadas) {
    conferirDatas(
        {
            {"", std::nullopt},
            {"15", std::nullopt},
            {"15/", std::nullopt},
            {"15/03/", std::nullopt},
            {"15/03/ ", std::nullopt},
            {"15/03//", std::nullopt},
            {"15/03/2020//", std::nullopt},
            {"2020/03/15", std::nullopt},
            {"15/03/2020 10:00", std::nullopt},
            {"15.03.2020", std::nullopt},  // quem chama troca "." e "-" por "/"
            {"15-03-2020", std::nullopt},
            {"n/d", std::nullopt},
            {"15/03/20201", std::nullopt},  // cinco dígitos
            {"+15/03/2020", std::nullopt},
            {"15/-3/2020", std::nullopt},
            {"15/03/2020x", std::nullopt},
            {"\t15/03/2020", std::nullopt},
        },
        2020);
}

TEST(LerData, DiaEMesTemDeExistir) {
    conferirDatas(
        {
            {"31/02/2020", std::nullopt},
            {"30/02/2020", std::nullopt},
            {"29/02/2020", Data{2020, 2, 29}},
            {"29/02/2021", std::nullopt},
            {"29/02/2000", Data{2000, 2, 29}},
            {"29/02/1900", std::nullopt},
            {"31/04/2020", std::nullopt},
            {"31/12/2020", Data{2020, 12, 31}},
            {"0/03/2020", std::nullopt},
            {"15/0/2020", std::nullopt},
            {"15/13/2020", std::nullopt},
            {"01/01/000", std::nullopt},  // ano 0 escrito por extenso não existe
            {"01/01/0001", Data{1, 1, 1}},
            {"31/12/9999", Data{9999, 12, 31}},
        },
        2020);
    // O "0" de um dígito é o ano 2000 na janela de 2020.
    EXPECT_EQ(lerData("01/01/0", 2020), (Data{2000, 1, 1}));
}

TEST(LerData, AnoAusenteEOAnoAtual) {
    EXPECT_EQ(lerData("15/03", 2020), (Data{2020, 3, 15}));
    EXPECT_EQ(lerData("15/03", 2019), (Data{2019, 3, 15}));
    EXPECT_EQ(lerData(" 15 / 03 ", 2020), (Data{2020, 3, 15}));
    // 29/02 sem ano depende de o ano atual ser bissexto.
    EXPECT_EQ(lerData("29/02", 2024), (Data{2024, 2, 29}));
    EXPECT_EQ(lerData("29/02", 2023), std::nullopt);
}

TEST(LerData, JanelaDeCinquentaAnos) {
    const struct {
        std::string_view texto;
        int anoAtual;
        int anoEsperado;
    } casos[] = {
        {"1/1/20", 2020, 2020}, {"1/1/69", 2020, 2069}, {"1/1/70", 2020, 1970},
        {"1/1/00", 2020, 2000}, {"1/1/99", 2020, 1999}, {"1/1/5", 2020, 2005},
        {"1/1/75", 2026, 2075}, {"1/1/76", 2026, 1976}, {"1/1/50", 2000, 1950},
        {"1/1/49", 2000, 2049}, {"1/1/020", 2020, 20},  // três dígitos: como escrito
        {"1/1/0069", 2020, 69},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "] ano atual " << c.anoAtual);
        const auto lida = lerData(c.texto, c.anoAtual);
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(lida->ano, c.anoEsperado);
    }
    // Perto dos limites do calendário a janela pode sair dos anos 1 a 9999.
    EXPECT_EQ(lerData("1/1/39", 9990), std::nullopt);  // 10039 não existe
    EXPECT_EQ(lerData("1/1/40", 9990), (Data{9940, 1, 1}));
    EXPECT_EQ(lerData("1/1/99", 9990), (Data{9999, 1, 1}));
    EXPECT_EQ(lerData("1/1/99", 10), std::nullopt);  // janela de -40 a 59: seria o ano -1
    EXPECT_EQ(lerData("1/1/30", 10), (Data{30, 1, 1}));
}

struct CasoHora {
    std::string_view texto;
    std::optional<Hora> esperado;
};

void conferirHoras(std::initializer_list<CasoHora> casos) {
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "texto [" << c.texto << "]");
        const auto lida = lerHora(c.texto);
        ASSERT_EQ(lida.has_value(), c.esperado.has_value());
        if (lida) {
            EXPECT_TRUE(*lida == *c.esperado);
        }
    }
}

TEST(LerHora, VinteEQuatroHoras) {
    conferirHoras({
        {"10:30", Hora{10, 30, 0}},
        {"9:05", Hora{9, 5, 0}},
        {"09:05", Hora{9, 5, 0}},
        {"10:30:45", Hora{10, 30, 45}},
        {"10", Hora{10, 0, 0}},
        {"0:00", Hora{0, 0, 0}},
        {"23:59:59", Hora{23, 59, 59}},
        {" 10 : 30 ", Hora{10, 30, 0}},
        {"10:30  ", Hora{10, 30, 0}},
        {"10:00:00", Hora{10, 0, 0}},
    });
}

TEST(LerHora, Recusadas) {
    conferirHoras({
        {"", std::nullopt},       {"  ", std::nullopt},     {"9:30:", std::nullopt},
        {"9:", std::nullopt},     {":30", std::nullopt},    {"25:00", std::nullopt},
        {"24:00", std::nullopt},  {"12:60", std::nullopt},  {"12:30:60", std::nullopt},
        {"10h30", std::nullopt},  {"10:30:45:1", std::nullopt}, {"10 30", std::nullopt},
        {"-1:00", std::nullopt},  {"10.30", std::nullopt},  {"10:30x", std::nullopt},
        {"99999999999:00", std::nullopt},
    });
}

TEST(LerHora, MarcadorAmPm) {
    conferirHoras({
        {"10:30 PM", Hora{22, 30, 0}},
        {"10:30pm", Hora{22, 30, 0}},
        {"10:30 Am", Hora{10, 30, 0}},
        {"PM 10:30", Hora{22, 30, 0}},
        {"am 9", Hora{9, 0, 0}},
        {"12 AM", Hora{0, 0, 0}},
        {"12:15 AM", Hora{0, 15, 0}},
        {"12 PM", Hora{12, 0, 0}},
        {"1 PM", Hora{13, 0, 0}},
        {"11:59:59 pM", Hora{23, 59, 59}},
        {"0 AM", std::nullopt},
        {"13 PM", std::nullopt},
        {"AM 10 PM", std::nullopt},
        {"AM", std::nullopt},
        {"10 A", std::nullopt},
        {"10 AMX", std::nullopt},
    });
}

}  // namespace
