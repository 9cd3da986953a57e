// Abertura pelo conteúdo: o que não é uma pasta de trabalho legível dá a mensagem clara,
// com o caminho e o motivo, nunca uma queda.

#include <gtest/gtest.h>

#include <fstream>

#include "base/erro.h"
#include "sheet/pasta_trabalho.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;

std::string mensagemAoAbrir(const fs::path& caminho) {
    try {
        abrirPastaTrabalho(caminho);
    } catch (const Erro& e) {
        return e.what();
    }
    return "(abriu)";
}

std::string inicioEsperado(const fs::path& caminho) {
    return "O arquivo " + caminho.string() +
           " não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xls ou .ods).";
}

struct ArquivoRuim {
    const char* nome;
    const char* motivo;  // trecho do motivo que a mensagem deve trazer
};

void PrintTo(const ArquivoRuim& a, std::ostream* saida) {
    *saida << a.nome;
}

class ArquivosQuebrados : public ::testing::TestWithParam<ArquivoRuim> {};

TEST_P(ArquivosQuebrados, MensagemDeArquivoIlegivelComOMotivo) {
    fs::path caminho = fs::path(ORBE_FIXTURES) / GetParam().nome;
    ASSERT_TRUE(fs::exists(caminho));
    std::string mensagem = mensagemAoAbrir(caminho);
    EXPECT_EQ(mensagem.rfind(inicioEsperado(caminho), 0), 0u) << mensagem;
    EXPECT_NE(mensagem.find(GetParam().motivo), std::string::npos) << mensagem;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, ArquivosQuebrados,
    ::testing::Values(ArquivoRuim{"vazio.xlsx", "vazio"}, ArquivoRuim{"texto_com_nome_xlsx.xlsx", "conteúdo não é de uma pasta"},
                      ArquivoRuim{"zip_truncado.xlsx", "truncado"},
                      ArquivoRuim{"zip_sem_pasta.xlsx", "não contém uma pasta de trabalho"},
                      ArquivoRuim{"cabecalho_quebrado.xls", "corromp"},
                      ArquivoRuim{"documento_sem_planilha.xls", "não contém uma pasta de trabalho"},
                      ArquivoRuim{"protegida_por_senha.xlsx", "protegida por senha"},
                      ArquivoRuim{"xls_com_senha.xls", "protegida por senha"}));

TEST(AbrirPastaTrabalho, PastaComNomeDePlanilhaOuArquivoInexistente) {
    teste::PastaTemporaria tmp;
    fs::path pasta = tmp / "pesquisa.xlsx";
    fs::create_directory(pasta);
    std::string mensagem = mensagemAoAbrir(pasta);
    EXPECT_EQ(mensagem.rfind(inicioEsperado(pasta), 0), 0u) << mensagem;
    fs::path inexistente = tmp / "nao_existe.xls";
    mensagem = mensagemAoAbrir(inexistente);
    EXPECT_EQ(mensagem.rfind(inicioEsperado(inexistente), 0), 0u) << mensagem;
}

TEST(AbrirPastaTrabalho, DecidePeloConteudoNaoPelaExtensao) {
    teste::PastaTemporaria tmp;
    struct Troca {
        const char* origem;
        const char* destino;
    };
    for (auto troca : {Troca{"pesquisa_v_libreoffice.ods", "ods_com_nome.xlsx"},
                       Troca{"pesquisa_v_libreoffice.xls", "xls_com_nome.ods"},
                       Troca{"pesquisa_v_openpyxl.xlsx", "xlsx_com_nome.xls"}}) {
        fs::path copia = tmp / troca.destino;
        fs::copy_file(fs::path(ORBE_FIXTURES) / troca.origem, copia);
        auto pasta = abrirPastaTrabalho(copia);
        EXPECT_EQ(pasta->texto(1, 1), "item_8") << troca.destino;
        EXPECT_EQ(pasta->texto(2, 32), "SBGR") << troca.destino;
    }
}

TEST(AbrirPastaTrabalho, OdsReconhecidoPeloManifestoSemMimetype) {
    teste::PastaTemporaria tmp;
    std::string conteudo =
        R"(<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">)"
        R"(<office:body><office:spreadsheet><table:table table:name="P"><table:table-row><table:table-cell office:value-type="string">)"
        R"(<text:p>oi</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)";
    std::string manifesto =
        R"(<?xml version="1.0"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
        R"(</manifest:manifest>)";
    fs::path caminho = tmp / "sem_mimetype.ods";
    teste::gravarZip(caminho, {{"content.xml", conteudo}, {"META-INF/manifest.xml", manifesto}});
    EXPECT_EQ(abrirPastaTrabalho(caminho)->texto(1, 1), "oi");
    // Um texto do documento não é uma planilha.
    fs::path textoOdt = tmp / "texto.ods";
    teste::gravarZip(textoOdt, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", conteudo}});
    EXPECT_NE(mensagemAoAbrir(textoOdt).find("não contém uma pasta de trabalho"), std::string::npos);
    fs::path cifrada = tmp / "cifrada.ods";
    teste::gravarZip(cifrada, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                               {"content.xml", std::string("\x9c\x01\xff cifrado", 11)},
                               {"META-INF/manifest.xml",
                                R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
                                R"(<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/>)"
                                R"(</manifest:file-entry></manifest:manifest>)"}});
    EXPECT_NE(mensagemAoAbrir(cifrada).find("protegida por senha"), std::string::npos) << mensagemAoAbrir(cifrada);
    fs::path binaria = tmp / "binaria.xlsx";
    teste::gravarZip(binaria, {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", std::string(64, '\0')}});
    EXPECT_NE(mensagemAoAbrir(binaria).find(".xlsb"), std::string::npos) << mensagemAoAbrir(binaria);
}

}  // namespace
}  // namespace orbe::planilha
