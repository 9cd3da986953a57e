#include "fuzz/montagem_xlsx.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>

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

constexpr std::string_view kRelacoesBinaria =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>";
constexpr std::string_view kRelacoesPastaBinaria =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.bin\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.bin\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "sharedStrings\" Target=\"sharedStrings.bin\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "styles\" Target=\"styles.bin\"/></Relationships>";
// BrtBeginBook, BrtBundleSh "Pesquisa" (rId1) e "Plan2" (rId2), BrtEndBook.
constexpr char kPastaBinaria[] =
    "\x83\x01\x00"
    "\x9c\x01\x28\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00r\0I\0d\0001\0"
    "\x08\x00\x00\x00P\0e\0s\0q\0u\0i\0s\0a\0"
    "\x9c\x01\x22\x00\x00\x00\x00\x02\x00\x00\x00\x04\x00\x00\x00r\0I\0d\0002\0"
    "\x05\x00\x00\x00P\0l\0a\0n\0002\0"
    "\x84\x01\x00";

[[noreturn]] void falhaDoAlvo(const char* oQue, const char* motivo) {
    std::fprintf(stderr, "montarXlsx: %s: %s\n", oQue, motivo);
    std::abort();
}

struct LiberarFonte {
    void operator()(zip_source_t* fonte) const { zip_source_free(fonte); }
};
using Fonte = std::unique_ptr<zip_source_t, LiberarFonte>;

// Só quando a montagem falha no meio: zip_close já libera o pacote.
struct DescartarPacote {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Pacote = std::unique_ptr<zip_t, DescartarPacote>;

void adicionar(zip_t* zip, const char* nome, std::string_view conteudo) {
    // A libzip copia nada: o buffer tem de viver até zip_close, e vive (é da entrada).
    zip_source_t* fonte = zip_source_buffer(zip, conteudo.data(), conteudo.size(), 0);
    if (fonte == nullptr) falhaDoAlvo("zip_source_buffer", zip_strerror(zip));
    zip_int64_t indice = zip_file_add(zip, nome, fonte, ZIP_FL_OVERWRITE);
    if (indice < 0) {
        zip_source_free(fonte);
        falhaDoAlvo(nome, zip_strerror(zip));
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
}

std::string conteudoDaFonte(zip_source_t* fonte) {
    zip_stat_t estado;
    zip_stat_init(&estado);
    if (zip_source_stat(fonte, &estado) != 0 || (estado.valid & ZIP_STAT_SIZE) == 0)
        falhaDoAlvo("zip_source_stat", zip_error_strerror(zip_source_error(fonte)));
    std::string bytes(static_cast<std::size_t>(estado.size), '\0');
    if (zip_source_open(fonte) != 0) falhaDoAlvo("zip_source_open", zip_error_strerror(zip_source_error(fonte)));
    zip_int64_t lidos = zip_source_read(fonte, bytes.data(), bytes.size());
    zip_source_close(fonte);
    if (lidos != static_cast<zip_int64_t>(bytes.size())) falhaDoAlvo("zip_source_read", "leitura curta");
    return bytes;
}

// Os bytes de um pacote com as partes dadas, em ordem.
std::string montarPacote(std::initializer_list<std::pair<const char*, std::string_view>> partes) {
    zip_error_t erro;
    zip_error_init(&erro);
    Fonte memoria(zip_source_buffer_create(nullptr, 0, 0, &erro));
    if (!memoria) falhaDoAlvo("zip_source_buffer_create", zip_error_strerror(&erro));
    // O pacote fecha a fonte ao fechar; a referência a mais a mantém para ler os bytes.
    zip_source_keep(memoria.get());
    Pacote zip(zip_open_from_source(memoria.get(), ZIP_TRUNCATE, &erro));
    if (!zip) {
        zip_source_free(memoria.get());  // a referência que o pacote não tomou
        falhaDoAlvo("zip_open_from_source", zip_error_strerror(&erro));
    }
    for (const auto& [nome, conteudo] : partes)
        if (nome) adicionar(zip.get(), nome, conteudo);
    if (zip_close(zip.get()) != 0) falhaDoAlvo("zip_close", zip_strerror(zip.get()));
    zip.release();
    zip_error_fini(&erro);
    return conteudoDaFonte(memoria.get());
}

}  // namespace

std::string montarXlsx(const PartesXlsx& partes) {
    return montarPacote({{"[Content_Types].xml", kTipos},
                         {"_rels/.rels", kRelacoes},
                         {"xl/workbook.xml", kPasta},
                         {"xl/_rels/workbook.xml.rels", kRelacoesPasta},
                         {"xl/worksheets/sheet1.xml", partes.planilha},
                         {partes.textos.empty() ? nullptr : "xl/sharedStrings.xml", partes.textos},
                         {partes.estilos.empty() ? nullptr : "xl/styles.xml", partes.estilos}});
}

std::string montarXlsb(const PartesXlsb& partes) {
    const std::string_view pastaFixa(kPastaBinaria, sizeof kPastaBinaria - 1);
    return montarPacote({{"[Content_Types].xml", kTipos},
                         {"_rels/.rels", kRelacoesBinaria},
                         {"xl/workbook.bin", partes.pasta.empty() ? pastaFixa : partes.pasta},
                         {"xl/_rels/workbook.bin.rels", kRelacoesPastaBinaria},
                         {"xl/worksheets/sheet1.bin", partes.planilha},
                         {partes.textos.empty() ? nullptr : "xl/sharedStrings.bin", partes.textos},
                         {partes.estilos.empty() ? nullptr : "xl/styles.bin", partes.estilos}});
}

}  // namespace orbe::fuzz
