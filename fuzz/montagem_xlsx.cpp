#include "fuzz/montagem_xlsx.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orbe::fuzz {

namespace {

constexpr std::string_view kTipos =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
constexpr std::string_view kRelacoes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
constexpr std::string_view kPasta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Pesquisa\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Plan2\" sheetId=\"2\" "
    "r:id=\"rId2\"/></sheets></workbook>";
constexpr std::string_view kRelacoesPasta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "styles\" Target=\"styles.xml\"/></Relationships>";

[[noreturn]] void falhaDoAlvo(const char* oQue, zip_t* zip) {
    std::fprintf(stderr, "montarXlsx: %s: %s\n", oQue, zip ? zip_strerror(zip) : "");
    std::abort();
}

void adicionar(zip_t* zip, const char* nome, std::string_view conteudo) {
    // A libzip copia nada: o buffer tem de viver até zip_close, e vive (é da entrada).
    zip_source_t* fonte = zip_source_buffer(zip, conteudo.data(), conteudo.size(), 0);
    if (fonte == nullptr) falhaDoAlvo("zip_source_buffer", zip);
    zip_int64_t indice = zip_file_add(zip, nome, fonte, ZIP_FL_OVERWRITE);
    if (indice < 0) {
        zip_source_free(fonte);
        falhaDoAlvo(nome, zip);
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
}

}  // namespace

void montarXlsx(const std::filesystem::path& destino, const PartesXlsx& partes) {
    int erro = 0;
    zip_t* zip = zip_open(destino.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (zip == nullptr) falhaDoAlvo("zip_open", nullptr);
    adicionar(zip, "[Content_Types].xml", kTipos);
    adicionar(zip, "_rels/.rels", kRelacoes);
    adicionar(zip, "xl/workbook.xml", kPasta);
    adicionar(zip, "xl/_rels/workbook.xml.rels", kRelacoesPasta);
    adicionar(zip, "xl/worksheets/sheet1.xml", partes.planilha);
    if (!partes.textos.empty()) adicionar(zip, "xl/sharedStrings.xml", partes.textos);
    if (!partes.estilos.empty()) adicionar(zip, "xl/styles.xml", partes.estilos);
    if (zip_close(zip) != 0) {
        falhaDoAlvo("zip_close", zip);
    }
}

}  // namespace orbe::fuzz
