// O código de validação calculado numa thread própria: o mesmo do cálculo na hora, o mesmo erro
// quando a leitura falha, e a thread que para quando o código não será pedido.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "base/falhas_sistema.h"
#include "base/sistema.h"
#include "run/codigo_paralelo.h"
#include "md5_teste.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/sonda_teste.h"

namespace orbe::teste {
namespace {

using sistema::Operacao;

constexpr std::size_t kPedaco = 64 * 1024;  // o que cada leitura entrega

// Bytes que não se repetem de pedaço em pedaço: um pedaço trocado ou perdido muda o resumo.
std::string bytesVariados(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

sistema::ArquivoLeitura abrir(const std::filesystem::path& caminho, sistema::Sonda* sonda = nullptr) {
    std::error_code erro;
    sistema::ArquivoLeitura aberto(caminho, erro, sonda);
    EXPECT_FALSE(erro) << erro.message();
    return aberto;
}

TEST(CodigoEmParalelo, OMesmoCodigoQueOCalculoNaHora) {
    PastaTemporaria pasta;
    for (const std::size_t tamanho : {std::size_t{0}, kPedaco, 3 * kPedaco + 7}) {
        const std::string bytes = bytesVariados(tamanho);
        const auto caminho = pasta / "pesquisa.xlsx";
        escreverBytes(caminho, bytes);
        const std::string esperado = md5Maiusculo(bytes).substr(0, 20);
        for (const bool emParalelo : {false, true}) {
            SCOPED_TRACE(std::to_string(tamanho) + (emParalelo ? " bytes, em paralelo" : " bytes, na hora"));
            const auto aberto = abrir(caminho);
            CodigoEmParalelo codigo(aberto, caminho, emParalelo);
            EXPECT_EQ(codigo.codigo(), esperado);
        }
    }
}

// A leitura que falha no meio dá, no pedido, a mensagem que nomeia o arquivo e o motivo.
TEST(CodigoEmParalelo, LeituraQueFalhaDaOErroDoCalculoNaHora) {
    PastaTemporaria pasta;
    const auto caminho = pasta / "pesquisa.xlsx";
    escreverBytes(caminho, bytesVariados(3 * kPedaco));
    const auto io = make_error_code(std::errc::io_error);
    for (const bool emParalelo : {false, true}) {
        SCOPED_TRACE(emParalelo ? "em paralelo" : "na hora");
        SondaTeste sonda;
        sonda.falharNa(Operacao::ler, 2, io);
        const auto aberto = abrir(caminho, &sonda);
        CodigoEmParalelo codigo(aberto, caminho, emParalelo);
        EXPECT_THROW_MSG(codigo.codigo(), sistema::mensagemFalhaLeitura(caminho, io));
    }
}

// Desistir com a thread no meio do arquivo: ela para no pedaço seguinte, e o código pedido
// assim mesmo sai inteiro, calculado na hora.
TEST(CodigoEmParalelo, DesistirParaALeituraNoPedacoSeguinte) {
    PastaTemporaria pasta;
    const auto caminho = pasta / "pesquisa.xlsx";
    const std::string bytes = bytesVariados(20 * kPedaco);
    escreverBytes(caminho, bytes);
    SondaTeste sonda;
    // Promessas, e não std::latch: no mingw (GCC 12) a espera do latch não acordou sob o wine.
    std::promise<void> chegou, soltar;
    std::future<void> soltou = soltar.get_future();
    sonda.aoChegar(Operacao::ler, 2, [&] {
        chegou.set_value();
        soltou.wait();
    });
    const auto aberto = abrir(caminho, &sonda);
    {
        CodigoEmParalelo codigo(aberto, caminho, true);
        chegou.get_future().wait();
        codigo.desistir();
        soltar.set_value();
    }
    // A segunda leitura entregou o seu pedaço e a thread parou ali; o destrutor esperou por ela.
    EXPECT_EQ(sonda.quantas(Operacao::ler), 2);

    CodigoEmParalelo pedidoDepois(aberto, caminho, true);
    pedidoDepois.desistir();
    EXPECT_EQ(pedidoDepois.codigo(), md5Maiusculo(bytes).substr(0, 20));
}

}  // namespace
}  // namespace orbe::teste
