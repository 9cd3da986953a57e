#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

struct CasoData {
    std::string texto;
    std::string ref;
    Esperado esperado;
};

const std::string kInvalida = "] não é uma data válida.";
const std::string kForaPeriodo = "] não é uma data dentro do período de referência.";

Esperado aceita(const std::string& mostrado) {
    return {true, "OK", "'" + mostrado + "'", "'" + mostrado + "'"};
}
Esperado foraPeriodo(const std::string& mostrado) {
    return {false, "Valor [" + mostrado + kForaPeriodo, "'" + mostrado + "'", "'" + mostrado + "'"};
}
Esperado invalida(const std::string& mostrado) {
    return {false, "Valor [" + mostrado + kInvalida, "null", "'" + mostrado + "'"};
}

class RegrasDataHora : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};  // hoje em 2020
};

TEST_F(RegrasDataHora, DataNoPeriodoDeReferencia) {
    const std::vector<CasoData> casos = {
        {"15/03/2020", "032020", aceita("15/03/2020")},
        {"15.03.2020", "032020", aceita("15/03/2020")},
        {"15-03-2020", "032020", aceita("15/03/2020")},
        {"5/3/2020", "032020", aceita("5/3/2020")},
        {"15 / 03 / 2020", "032020", aceita("15 / 03 / 2020")},
        {"15/03/20", "032020", aceita("15/03/20")},
        {"15/03/2020/", "032020", aceita("15/03/2020/")},
        {"15/03", "032020", aceita("15/03")},
        {"29/02/2020", "022020", aceita("29/02/2020")},
        // Ano de dois dígitos na janela de 50 anos em torno de 2020.
        {"15/03/69", "032069", aceita("15/03/69")},
        {"15/03/70", "031970", aceita("15/03/70")},
        {"15/04/2020", "032020", foraPeriodo("15/04/2020")},
        {"15/03/2019", "032020", foraPeriodo("15/03/2019")},
        {"15.03.2019", "032020", foraPeriodo("15/03/2019")},
        {"15/03/70", "032070", foraPeriodo("15/03/70")},
        // Referência que não é mês e ano em seis dígitos: nenhuma data cabe nela.
        {"15/03/2020", "32020", foraPeriodo("15/03/2020")},
        {"15/03/2020", "202003", foraPeriodo("15/03/2020")},
        {"15/03/2020", "", foraPeriodo("15/03/2020")},
        {"31/02/2020", "022020", invalida("31/02/2020")},
        {"29/02/2021", "022021", invalida("29/02/2021")},
        {"2020-03-15", "032020", invalida("2020/03/15")},
        {"15/03/", "032020", invalida("15/03/")},
        {"15/03/2020 10:00", "032020", invalida("15/03/2020 10:00")},
        {"15/03/2020'", "032020", invalida("15/03/2020´")},
        {"n/d", "032020", invalida("n/d")},
        {"", "032020", {false, "Valor [] não é uma data válida.", "null", "''"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("texto [" + c.texto + "] ref " + c.ref);
        conferir(regras.validaDataHVL(w(c.texto), c.ref), c.esperado);
    }
}

TEST_F(RegrasDataHora, DataNaoDisponivel) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"nd", "'nd'"}, {"ND", "'ND'"}, {"  nd  ", "'  nd  '"}, {"Nd\t", "'Nd\t'"}};
    for (const auto& [texto, dado] : casos) {
        SCOPED_TRACE("texto [" + texto + "]");
        conferir(regras.validaDataHVL(texto, "032020"), {true, "OK", "null", dado});
    }
}

TEST_F(RegrasDataHora, DataSemAnoUsaOAnoCorrente) {
    TboHVLConcessionaria em2021(pasta.caminho(), Data{2021, 1, 10});
    conferir(em2021.validaDataHVL("15/03", "032020"), foraPeriodo("15/03"));
    conferir(em2021.validaDataHVL("15/03", "032021"), aceita("15/03"));
    // Na janela de 2021, 70 ainda é 2070 e 71 é 1971.
    conferir(em2021.validaDataHVL("1/1/70", "012070"), aceita("1/1/70"));
    conferir(em2021.validaDataHVL("1/1/71", "011971"), aceita("1/1/71"));
}

TEST_F(RegrasDataHora, Hora) {
    auto horaAceita = [](const std::string& hhmm) {
        return Esperado{true, "OK", "'" + hhmm + "'", "'" + hhmm + "'"};
    };
    auto horaRecusada = [](const std::string& texto) {
        return Esperado{false, "Valor [" + texto + "] não é uma hora válida.", " null", "'" + texto + "'"};
    };
    const Casos casos = {
        {"10:30", horaAceita("10:30")},
        {"9:05", horaAceita("09:05")},
        {"09:05", horaAceita("09:05")},
        {"10:30:45", horaAceita("10:30")},
        {"10:00:00", horaAceita("10:00")},
        {"0,5", horaAceita("12:00")},
        {"12", horaAceita("00:00")},
        {"1,25", horaAceita("06:00")},
        {"0,4166666", horaAceita("09:59")},
        {"10:30 da manhã", horaAceita("10:30")},
        {"2 PM", horaAceita("14:00")},
        // Número negativo: vale a fração do dia em valor absoluto, como nas planilhas.
        {"-0,25", horaAceita("06:00")},
        {"", {true, "OK", " null", "''"}},
        {"  ", {true, "OK", " null", "'  '"}},
        {"9:30:00", horaRecusada("9:30:00")},
        {"25:00", horaRecusada("25:00")},
        {"12:60", horaRecusada("12:60")},
        {"10h30", horaRecusada("10h30")},
        {"9:05'", horaRecusada("9:05´")},
        {"abc", horaRecusada("abc")},
        // Número que estoura o double não é hora.
        {"1E999", horaRecusada("1E999")},
    };
    conferirCasos(casos, [&](ShortString s) { return regras.validaHoraHVL(s); });
}

}  // namespace
}  // namespace orbe::teste
