#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

const std::string kDestino = "] não esperado para destino final do entrevistado!";
const std::string kUfAusente = "A biblioteca de Unidade da Federação não foi encontrada pelo sistema.";
const std::string kPaisesAusente = "A biblioteca de Países não foi encontrada pelo sistema.";

struct CasoNome {
    std::string texto;
    std::uint8_t modo;
    Esperado esperado;
};

Esperado aceito(const std::string& texto) { return {true, "OK", "'" + texto + "'", "'" + texto + "'"}; }
Esperado recusado(const std::string& mensagem, const std::string& texto) {
    return {false, mensagem, "'" + texto + "'", "'" + texto + "'"};
}

class RegraNome : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};

    void conferirCasos(const std::vector<CasoNome>& casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE("texto [" + c.texto + "] modo " + std::to_string(c.modo));
            conferir(regras.validaNomeHVL(w(c.texto), c.modo), c.esperado);
        }
    }
};

TEST_F(RegraNome, NomesEContato) {
    const std::string pesquisador = "] não esperado para nome do Pesquisador!";
    conferirCasos({
        {"", 1, recusado("Valor [" + pesquisador, "")},
        {"j", 1, recusado("Valor [j" + pesquisador, "j")},
        {"jo", 1, aceito("jo")},
        {"joão d'ávila", 1, aceito("joão d´ávila")},
        {"", 2, aceito("")},
        {"x", 2, aceito("x")},
        {std::string(200, 'n'), 2, aceito(std::string(200, 'n'))},
        {"", 3, aceito("")},
        {"a\"b", 3, aceito("a´b")},
        // Modo desconhecido: nada a testar.
        {"", 0, aceito("")},
        {"x", 9, aceito("x")},
    });
}

TEST_F(RegraNome, DestinoComAsListas) {
    pasta.gravar("vrt2.dll",
                 "SP Sao Paulo\r\n"
                 "RJ\tRio de Janeiro\r\n"
                 "MG\r\n"
                 "PR;Parana\r\n"
                 "sc Santa Catarina\r\n"
                 " BA Bahia\r\n");
    pasta.gravar("vrt3.dll", "ARG Argentina\nchl Chile\nURY\n");
    conferirCasos({
        {"", 4, aceito("")},
        {"sp", 4, aceito("sp")},
        {"RJ", 4, aceito("RJ")},
        {"mg", 4, aceito("mg")},
        {"arg", 4, aceito("arg")},
        {"URY", 4, aceito("URY")},
        // A linha " BA Bahia" tem código aparado "BA".
        {"ba", 4, aceito("ba")},
        // Sigla seguida de ";" dá um código de três caracteres que não coincide.
        {"PR", 4, recusado("Valor [PR" + kDestino, "PR")},
        {"PR;", 4, recusado("Valor [PR;" + kDestino, "PR;")},
        // Códigos da lista em minúsculas nunca coincidem.
        {"sc", 4, recusado("Valor [SC" + kDestino, "sc")},
        {"chl", 4, recusado("Valor [CHL" + kDestino, "chl")},
        {"s", 4, recusado("Valor [S" + kDestino, "s")},
        {"brasil", 4, recusado("Valor [BRASIL" + kDestino, "brasil")},
        {"d'a", 4, recusado("Valor [D´A" + kDestino, "d´a")},
    });
}

TEST_F(RegraNome, DestinoSemAsListas) {
    conferirCasos({
        {"sp", 4, recusado(kUfAusente, "sp")},
        {"arg", 4, recusado(kPaisesAusente, "arg")},
        {"s", 4, recusado("Valor [S" + kDestino, "s")},
        {"BRASIL", 4, recusado("Valor [BRASIL" + kDestino, "BRASIL")},
        {"", 4, aceito("")},
    });
    // Sem a de UF, o país ainda é procurado na sua lista.
    pasta.gravar("vrt3.dll", "ARG\n");
    conferirCasos({
        {"sp", 4, recusado(kUfAusente, "sp")},
        {"arg", 4, aceito("arg")},
        {"uru", 4, recusado("Valor [URU" + kDestino, "uru")},
    });
}

}  // namespace
}  // namespace orbe::teste
