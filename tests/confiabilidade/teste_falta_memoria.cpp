// Falta de memória de verdade: o orbe-validar com o espaço de endereços limitado (RLIMIT_AS)
// diante de uma pasta de trabalho cuja tabela de textos compartilhados não cabe nele. A
// execução encerra com o erro em português nomeando a pasta de trabalho, nunca com o
// "std::bad_alloc" cru, e nada é gravado.

#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "processo_filho.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"

namespace orbe::teste {
namespace {

// Acrescenta textos de 32 000 caracteres à tabela até ela crescer `bytesAMais`: os índices das
// células continuam os mesmos, e a leitura guarda a tabela inteira na memória.
void inflarTextosCompartilhados(const std::filesystem::path& xlsx, std::size_t bytesAMais) {
    const char* parte = "xl/sharedStrings.xml";
    int codigo = 0;
    zip_t* z = zip_open(xlsx.c_str(), 0, &codigo);
    if (!z) throw std::runtime_error("zip_open falhou");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, parte, 0, &st) != 0) throw std::runtime_error("sem sharedStrings.xml");
    std::string xml(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen(z, parte, 0);
    if (!f || zip_fread(f, xml.data(), st.size) != static_cast<zip_int64_t>(st.size))
        throw std::runtime_error("zip_fread falhou");
    zip_fclose(f);
    const std::string bloco = "<si><t>" + std::string(32000, 'x') + "</t></si>";
    std::string extra;
    while (extra.size() < bytesAMais) extra += bloco;
    xml.insert(xml.rfind("</sst>"), extra);
    zip_source_t* fonte = zip_source_buffer(z, xml.data(), xml.size(), 0);
    if (!fonte || zip_file_add(z, parte, fonte, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error("zip_file_add falhou");
    if (zip_close(z) != 0) throw std::runtime_error("zip_close falhou");
}

std::set<std::string> nomesNaPasta(const std::filesystem::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& item : std::filesystem::directory_iterator(pasta)) nomes.insert(item.path().filename().string());
    return nomes;
}

TEST(FaltaDeMemoria, OrbeValidarEncerraComOErroEmPortuguesENaoGravaNada) {
    // Sob os sanitizadores o limite do espaço de endereços não vale (sombra da memória).
    if (comSanitizadores()) GTEST_SKIP() << "RLIMIT_AS não se aplica sob os sanitizadores";
    PastaTemporaria programa;
    PastaTemporaria planilhas;
    escreverListas(programa.caminho());
    escreverBytes(programa / "vrt.dll", "SBGR\r\n");
    const std::filesystem::path planilha = planilhas / "pesquisa.xlsx";
    gravarXlsx(planilha, {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}}});
    inflarTextosCompartilhados(planilha, 160u << 20);
    const auto antes = nomesNaPasta(programa.caminho());

    LimitesFilho limites;
    limites.segundosCpu = 10;
    limites.megabytesEndereco = 96;  // o programa parado ocupa uns 12 MiB de endereços
    ResultadoFilho r = rodarPrograma(
        {ORBE_VALIDAR, "--pasta", programa.caminho().string(), "--mes", "03/2020", planilha.string()}, limites);

    ASSERT_TRUE(r.saiuNormalmente) << r.descricao();
    EXPECT_EQ(r.codigoSaida, 2) << r.descricao();
    EXPECT_NE(r.erros.find("erro: Memória insuficiente"), std::string::npos) << r.erros;
    EXPECT_NE(r.erros.find(planilha.string()), std::string::npos) << r.erros;
    EXPECT_EQ(r.erros.find("bad_alloc"), std::string::npos) << r.erros;
    EXPECT_EQ(nomesNaPasta(programa.caminho()), antes) << "gravou algo";
}

}  // namespace
}  // namespace orbe::teste
