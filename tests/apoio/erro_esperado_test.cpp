// A conferência da mensagem tem de falhar quando a mensagem, o tipo ou o lançamento faltam.

#include <gtest/gtest-spi.h>

#include <stdexcept>

#include "tests/apoio/erro_esperado.h"

namespace orbe::teste {
namespace {

using ::testing::HasSubstr;

void lancaArquivoAusente() { throw Erro("Arquivo não encontrado: /p/vrt1.dll"); }
void lancaOutraExcecao() { throw std::runtime_error("zip_open"); }
void naoLanca() {}

TEST(ErroEsperado, PassaComAMensagemInteiraOuComOMatcher) {
    EXPECT_THROW_MSG(lancaArquivoAusente(), "Arquivo não encontrado: /p/vrt1.dll");
    EXPECT_THROW_MSG(lancaArquivoAusente(), HasSubstr("vrt1.dll"));
    ASSERT_THROW_MSG(lancaArquivoAusente(), std::string("Arquivo não encontrado: ") + "/p/vrt1.dll");
}

TEST(ErroEsperado, FalhaComOutraMensagemNomeandoAsDuas) {
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(lancaArquivoAusente(), "Arquivo não encontrado"),
                            "Arquivo não encontrado: /p/vrt1.dll");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(lancaArquivoAusente(), HasSubstr("vrt2.dll")), "vrt2.dll");
    EXPECT_FATAL_FAILURE(ASSERT_THROW_MSG(lancaArquivoAusente(), "outra"), "outra");
}

TEST(ErroEsperado, FalhaSemLancamentoOuComOutraExcecao) {
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(naoLanca(), HasSubstr("")), "não lançou orbe::Erro");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(lancaOutraExcecao(), HasSubstr("")), "zip_open");
}

TEST(ErroEsperado, MensagemDeParaTabelas) {
    EXPECT_EQ(mensagemDe(lancaArquivoAusente), "Arquivo não encontrado: /p/vrt1.dll");
    EXPECT_EQ(mensagemDe(naoLanca), "(nenhum erro)");
}

}  // namespace
}  // namespace orbe::teste
