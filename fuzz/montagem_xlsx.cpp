#include "fuzz/montagem_xlsx.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

}  // namespace

std::string montarXlsx(const PartesXlsx& partes) {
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
    adicionar(zip.get(), "[Content_Types].xml", kTipos);
    adicionar(zip.get(), "_rels/.rels", kRelacoes);
    adicionar(zip.get(), "xl/workbook.xml", kPasta);
    adicionar(zip.get(), "xl/_rels/workbook.xml.rels", kRelacoesPasta);
    adicionar(zip.get(), "xl/worksheets/sheet1.xml", partes.planilha);
    if (!partes.textos.empty()) adicionar(zip.get(), "xl/sharedStrings.xml", partes.textos);
    if (!partes.estilos.empty()) adicionar(zip.get(), "xl/styles.xml", partes.estilos);
    if (zip_close(zip.get()) != 0) falhaDoAlvo("zip_close", zip_strerror(zip.get()));
    zip.release();
    zip_error_fini(&erro);
    return conteudoDaFonte(memoria.get());
}

}  // namespace orbe::fuzz
