// Os temporários e as travas da execução ficam ocultos no Windows enquanto existem (não aparecem
// no Explorer); o arquivo que toma o lugar do destino, e o temporário entregue a uma biblioteca
// que o recria pelo nome, não.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "base/sistema.h"
#include "tests/apoio/pasta_temporaria.h"

namespace orbe {
namespace {

bool oculto(const std::filesystem::path& caminho) {
    const DWORD atributos = ::GetFileAttributesW(caminho.c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// Nomes sem "." no começo: o wine dá todo arquivo ".nome" por oculto, e o teste não veria nada.
TEST(Oculto, TemporarioNasceOcultoEMostrarOTira) {
    teste::PastaTemporaria pasta;
    std::error_code erro;
    sistema::ArquivoTemporario temporario(pasta / "novo.tmp", erro);
    ASSERT_FALSE(erro) << erro.message();
    EXPECT_TRUE(oculto(pasta / "novo.tmp"));
    ASSERT_FALSE(temporario.mostrar());
    EXPECT_FALSE(oculto(pasta / "novo.tmp"));
}

TEST(Oculto, DestinoQueOTemporarioSubstituiNaoFicaOculto) {
    teste::PastaTemporaria pasta;
    std::error_code erro;
    sistema::ArquivoTemporario temporario(pasta / "novo.tmp", erro);
    ASSERT_FALSE(erro) << erro.message();
    ASSERT_FALSE(temporario.escrever("pagina"));
    ASSERT_FALSE(temporario.substituir(pasta / "relatorio.html"));
    EXPECT_FALSE(oculto(pasta / "relatorio.html"));
}

TEST(Oculto, TravaCriadaOculta) {
    teste::PastaTemporaria pasta;
    std::error_code erro;
    sistema::TravaExclusiva trava(pasta / "trava", erro);
    ASSERT_FALSE(erro) << erro.message();
    EXPECT_TRUE(oculto(pasta / "trava"));
}

}  // namespace
}  // namespace orbe
