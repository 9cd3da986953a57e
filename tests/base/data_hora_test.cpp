#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "base/data_hora.h"

namespace {

using namespace orbe;

TEST(Calendario, BissextosEDiasNoMes) {
    EXPECT_TRUE(anoBissexto(2020));
    EXPECT_TRUE(anoBissexto(2000));
    EXPECT_TRUE(anoBissexto(4));
    EXPECT_FALSE(anoBissexto(1900));
    EXPECT_FALSE(anoBissexto(2021));
    EXPECT_FALSE(anoBissexto(2100));
    const struct {
        int ano, mes, dias;
    } casos[] = {{2020, 2, 29}, {2021, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2020, 1, 31},
                 {2020, 4, 30}, {2020, 12, 31}, {2020, 0, 0},  {2020, 13, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.mes << "/" << c.ano);
        EXPECT_EQ(diasNoMes(c.ano, c.mes), c.dias);
    }
}

TEST(Calendario, DataValidaNosAnosUmANoveMilNovecentosENoventaENove) {
    EXPECT_TRUE(dataValida(1, 1, 1));
    EXPECT_TRUE(dataValida(9999, 12, 31));
    EXPECT_TRUE(dataValida(2020, 2, 29));
    EXPECT_FALSE(dataValida(0, 1, 1));
    EXPECT_FALSE(dataValida(10000, 1, 1));
    EXPECT_FALSE(dataValida(2021, 2, 29));
    EXPECT_FALSE(dataValida(2020, 4, 31));
    EXPECT_FALSE(dataValida(2020, 1, 0));
    EXPECT_FALSE(dataValida(2020, 0, 1));
    EXPECT_FALSE(dataValida(-4, 2, 29));
}

DataHora dh(int ano, int mes, int dia, int h = 0, int m = 0, int s = 0, int ms = 0) {
    return DataHora{{ano, mes, dia}, h, m, s, ms};
}

TEST(SerialDePlanilha, DiasConhecidos) {
    const struct {
        double serial;
        DataHora esperado;
    } casos[] = {
        {0, dh(1899, 12, 30)},
        {1, dh(1899, 12, 31)},
        {2, dh(1900, 1, 1)},
        {60, dh(1900, 2, 28)},  // sem o 29/02/1900 que não existiu
        {61, dh(1900, 3, 1)},
        {43905, dh(2020, 3, 15)},
        {43905.4375, dh(2020, 3, 15, 10, 30)},
        {0.5, dh(1899, 12, 30, 12)},
        {2958465, dh(9999, 12, 31)},
        {-693593, dh(1, 1, 1)},
        // Negativos: a data pelo piso, a hora pelo resto não negativo.
        {-0.25, dh(1899, 12, 29, 18)},
        {-1.75, dh(1899, 12, 28, 6)},
        {-1, dh(1899, 12, 29)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "série " << c.serial);
        EXPECT_EQ(dataHoraDeSerial(c.serial), c.esperado);
        EXPECT_DOUBLE_EQ(serialDeDataHora(c.esperado), c.serial);
    }
}

TEST(SerialDePlanilha, HoraArredondadaAoMilissegundo) {
    const double dia = 43905;
    const auto comSegundos = [&](double s) { return dia + s / 86400.0; };
    EXPECT_EQ(dataHoraDeSerial(comSegundos(1.0004)), dh(2020, 3, 15, 0, 0, 1, 0));
    EXPECT_EQ(dataHoraDeSerial(comSegundos(1.0006)), dh(2020, 3, 15, 0, 0, 1, 1));
    EXPECT_EQ(dataHoraDeSerial(comSegundos(45296.789)), dh(2020, 3, 15, 12, 34, 56, 789));
    // Tão perto da meia-noite que arredonda para o dia seguinte.
    EXPECT_EQ(dataHoraDeSerial(comSegundos(86399.9996)), dh(2020, 3, 16));
    EXPECT_EQ(dataHoraDeSerial(comSegundos(86399.9994)), dh(2020, 3, 15, 23, 59, 59, 999));
}

TEST(SerialDePlanilha, VoltaPorMilissegundosDeDiasVariados) {
    for (int dias : {-693593, -1, 0, 1, 59, 60, 61, 43905, 2958465}) {
        for (int ms : {0, 1, 999, 45296789, 86399999}) {
            const double serial = dias + ms / 86400000.0;
            const DataHora ida = dataHoraDeSerial(serial);
            SCOPED_TRACE(testing::Message() << dias << " dias " << ms << " ms");
            EXPECT_EQ(dataHoraDeSerial(serialDeDataHora(ida)), ida);
            EXPECT_EQ(((ida.hora * 60 + ida.minuto) * 60 + ida.segundo) * 1000 + ida.milissegundo, ms);
        }
    }
}

TEST(SerialDePlanilha, ForaDoCalendarioFicaNoLimite) {
    EXPECT_EQ(dataHoraDeSerial(1e12), dh(9999, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(dataHoraDeSerial(-1e12), dh(1, 1, 1));
    EXPECT_EQ(dataHoraDeSerial(std::numeric_limits<double>::infinity()), dh(9999, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(dataHoraDeSerial(std::numeric_limits<double>::quiet_NaN()), dh(1899, 12, 30));
}

// Compara com a hora local do mesmo instante, com folga de dois segundos.
void conferirHoraLocal() {
#ifdef _WIN32
    // A biblioteca C do Windows lê TZ à sua maneira (o wine a herda do Linux: "America/Sao_Paulo"
    // ela não entende); sem TZ, segue o fuso do sistema, o mesmo do relógio.
    ::_putenv_s("TZ", "");
    ::_tzset();
#endif
    const std::time_t antes = std::time(nullptr);
    const DataHora agora = RelogioDoSistema().agora();
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &antes);
#else
    localtime_r(&antes, &local);
#endif
    const DataHora esperado{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                            local.tm_hour, local.tm_min, local.tm_sec, 0};
    EXPECT_TRUE(dataValida(agora.data.ano, agora.data.mes, agora.data.dia));
    EXPECT_LE(agora.milissegundo, 999);
    const double diferencaSegundos = (serialDeDataHora(agora) - serialDeDataHora(esperado)) * 86400;
    EXPECT_GE(diferencaSegundos, -0.001);
    EXPECT_LT(diferencaSegundos, 2.0);
}

TEST(RelogioDoSistema, HoraLocalDoInstante) { conferirHoraLocal(); }

#ifndef _WIN32
// Troca o fuso do processo (TZ) e devolve o de antes ao sair.
class FusoDoProcesso {
public:
    explicit FusoDoProcesso(const char* fuso) {
        if (const char* antes = std::getenv("TZ")) antes_ = antes;
        ::setenv("TZ", fuso, 1);
        ::tzset();
    }
    ~FusoDoProcesso() {
        if (antes_) ::setenv("TZ", antes_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    FusoDoProcesso(const FusoDoProcesso&) = delete;
    FusoDoProcesso& operator=(const FusoDoProcesso&) = delete;

private:
    std::optional<std::string> antes_;
};

// Longe de UTC a hora local não é a do relógio universal: São Paulo de hoje e com a regra do
// horário de verão que vigorou até 2019.
TEST(RelogioDoSistema, HoraLocalForaDeUtc) {
    for (const char* fuso : {"America/Sao_Paulo", "<-03>3<-02>,M11.1.0/0,M2.3.0/0"}) {
        SCOPED_TRACE(fuso);
        const FusoDoProcesso trocado(fuso);
        const std::time_t instante = std::time(nullptr);
        std::tm local{}, utc{};
        ::localtime_r(&instante, &local);
        ::gmtime_r(&instante, &utc);
        ASSERT_NE(local.tm_hour, utc.tm_hour) << "sem os dados de fuso (tzdata) o fuso vira UTC";
        conferirHoraLocal();
    }
}
#else
// O fuso é o do sistema; sob o wine, o do Linux que o roda (scripts/windows/testar-wine.sh roda
// os testes com TZ=America/Sao_Paulo).
TEST(RelogioDoSistema, HoraLocalForaDeUtc) {
    TIME_ZONE_INFORMATION fuso{};
    const DWORD qual = ::GetTimeZoneInformation(&fuso);
    const LONG desvio = fuso.Bias + (qual == TIME_ZONE_ID_DAYLIGHT ? fuso.DaylightBias : 0);
    if (desvio == 0) GTEST_SKIP() << "o fuso do sistema é UTC: a hora local não se distingue da universal";
    conferirHoraLocal();
}
#endif

// A hora de gravação de um arquivo, como o sistema a guarda (nanossegundos desde 1970 UTC).
TEST(DataHoraUtc, DeNanossegundosComMilissegundosEAntesDe1970) {
    EXPECT_EQ(dataHoraUtcDeNanossegundos(1584268245LL * 1'000'000'000 + 123'456'789),
              (DataHora{{2020, 3, 15}, 10, 30, 45, 123}));
    EXPECT_EQ(dataHoraUtcDeNanossegundos(0), (DataHora{{1970, 1, 1}, 0, 0, 0, 0}));
    // Um nanossegundo antes de 1970: o último milissegundo de 31/12/1969.
    EXPECT_EQ(dataHoraUtcDeNanossegundos(-1), (DataHora{{1969, 12, 31}, 23, 59, 59, 999}));
}

}  // namespace
