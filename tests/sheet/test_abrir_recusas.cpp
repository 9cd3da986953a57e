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
    return teste::mensagemDe([&] { abrirPastaTrabalho(caminho); });
}

std::string inicioEsperado(const fs::path& caminho) {
    return "O arquivo " + caminho.string() +
           " não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb, .xls ou .ods).";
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

// Excel 2.x, 3.0 e 4.0 gravam o fluxo de registros solto, sem arquivo composto: recusados como
// formato anterior, com o que fazer, e não como um conteúdo qualquer.
TEST(AbrirPastaTrabalho, PastaDoExcel2a4RecusadaComoFormatoAnterior) {
    teste::PastaTemporaria tmp;
    // BOF (tipo, tamanho, versão, planilha), uma célula NUMBER e EOF.
    const std::pair<const char*, std::string> casos[] = {
        {"excel2.xls", std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8)},
        {"excel3.xls", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10)},
        {"excel4.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10) +
                           std::string("\x03\x02\x0e\x00\x00\x00\x00\x00\x0f\x00\x00\x00\x00\x00\x00\x00\xf0\x3f", 18) +
                           std::string("\x0a\x00\x00\x00", 4)},
    };
    for (const auto& [nome, bytes] : casos) {
        teste::escreverBytes(tmp / nome, bytes);
        EXPECT_EQ(mensagemAoAbrir(tmp / nome),
                  inicioEsperado(tmp / nome) +
                      " O formato é anterior ao Excel 5.0 (Excel 2.x a 4.0); salve a pasta como .xlsx ou .xls 97-2003.")
            << nome;
    }
}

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
    // Uma pasta binária (.xlsb) é lida como tal: registros sem nenhuma planilha.
    fs::path binaria = tmp / "binaria.xlsx";
    teste::gravarZip(binaria, {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", std::string(64, '\0')}});
    EXPECT_NE(mensagemAoAbrir(binaria).find("A pasta não tem nenhuma planilha."), std::string::npos)
        << mensagemAoAbrir(binaria);
}

}  // namespace
}  // namespace orbe::planilha

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;

// Um pacote com a pasta de trabalho achada só pelas relações: _rels/.rels aponta para
// xl/livro.xml, e as relações dela (xl/_rels/livro.xml.rels) para partes em xl/dados/.
teste::Partes pacotePelasRelacoes(const std::string& nsRelacoes, const std::string& nsPrincipal,
                                  const std::string& alvoPasta = "xl/livro.xml") {
    const std::string pacote = "http://schemas.openxmlformats.org/package/2006/relationships";
    return {{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"_rels/.rels", "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"rId1\" Type=\"" + nsRelacoes +
                                "/officeDocument\" Target=\"" + alvoPasta + "\"/></Relationships>"},
            {"xl/livro.xml", "<workbook xmlns=\"" + nsPrincipal + "\" xmlns:r=\"" + nsRelacoes +
                                 "\"><sheets><sheet name=\"Pesquisa\" sheetId=\"1\" r:id=\"f1\"/></sheets></workbook>"},
            {"xl/_rels/livro.xml.rels",
             "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"f1\" Type=\"" + nsRelacoes +
                 "/worksheet\" Target=\"dados/folha1.xml\"/><Relationship Id=\"t\" Type=\"" + nsRelacoes +
                 "/sharedStrings\" Target=\"dados/textos.xml\"/></Relationships>"},
            {"xl/dados/folha1.xml", "<worksheet xmlns=\"" + nsPrincipal +
                                        "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v>"
                                        "</c></row></sheetData></worksheet>"},
            {"xl/dados/textos.xml", "<sst xmlns=\"" + nsPrincipal + "\"><si><t>item_8</t></si></sst>"}};
}

TEST(AbrirPastaTrabalho, PastaDeTrabalhoAchadaPelasRelacoesDoPacote) {
    teste::PastaTemporaria tmp;
    const std::pair<const char*, const char*> espacos[] = {
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
         "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
        {"http://purl.oclc.org/ooxml/officeDocument/relationships", "http://purl.oclc.org/ooxml/spreadsheetml/main"},
    };
    for (const auto& [nsRelacoes, nsPrincipal] : espacos) {
        SCOPED_TRACE(nsRelacoes);
        fs::path caminho = tmp / "livro.xlsx";
        teste::gravarZip(caminho, pacotePelasRelacoes(nsRelacoes, nsPrincipal));
        auto pasta = abrirPastaTrabalho(caminho);
        EXPECT_EQ(pasta->nomePlanilha(1), "Pesquisa");
        EXPECT_EQ(pasta->texto(1, 1), "item_8");
        EXPECT_EQ(pasta->texto(1, 2), "7");
    }
}

// Outros documentos do mesmo formato de pacote (um texto) não passam por pasta de trabalho
// legível, achados também pelas relações; a pasta binária achada assim é lida como .xlsb.
TEST(AbrirPastaTrabalho, RelacaoPrincipalQueNaoEPastaDeTrabalhoLegivel) {
    teste::PastaTemporaria tmp;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    struct Caso {
        const char* nome;
        std::string alvo, parte, conteudo, motivo;
    };
    const Caso casos[] = {
        {"documento de texto", "word/document.xml", "word/document.xml",
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
         "não contém uma pasta de trabalho"},
        {"pasta binária", "xl/livro.bin", "xl/livro.bin", std::string(64, '\0'), "A pasta não tem nenhuma planilha."},
        {"relação para parte que falta", "xl/sumida.xml", "xl/outra.xml", "<workbook/>", "não contém uma pasta de trabalho"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::Partes partes = pacotePelasRelacoes(rel, ns, c.alvo);
        partes.erase(partes.begin() + 2);  // sem xl/livro.xml
        partes.emplace_back(c.parte, c.conteudo);
        fs::path caminho = tmp / "outro.xlsx";
        teste::gravarZip(caminho, partes);
        std::string mensagem = mensagemAoAbrir(caminho);
        EXPECT_EQ(mensagem.rfind(inicioEsperado(caminho), 0), 0u) << mensagem;
        EXPECT_NE(mensagem.find(c.motivo), std::string::npos) << mensagem;
    }
}

}  // namespace
}  // namespace orbe::planilha
