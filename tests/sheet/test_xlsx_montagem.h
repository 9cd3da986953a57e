#pragma once
// Montagem de pacotes .xlsx pequenos na hora do teste (libzip), para os casos que os
// produtores comuns não geram.

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/erro.h"
#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"

namespace orbe::planilha::teste {

namespace fs = std::filesystem;

using orbe::teste::escreverBytes;
using orbe::teste::lerBytes;
using orbe::teste::mensagemDe;
using orbe::teste::PastaTemporaria;

using Partes = std::vector<std::pair<std::string, std::string>>;

inline void gravarZip(const fs::path& destino, const Partes& partes) {
    int erro = 0;
    zip_t* z = zip_open(sistema::utf8DoCaminho(destino).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("zip_open");
    for (const auto& [nome, conteudo] : partes) {
        zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        if (!s || zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("zip_file_add");
        }
    }
    if (zip_close(z) < 0) {
        zip_discard(z);
        throw std::runtime_error("zip_close");
    }
}

constexpr const char* kNsPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRelacoes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Uma planilha: nome e XML da parte (vazio: nenhuma parte, a relação aponta para o nada).
struct FolhaTeste {
    std::string nome;
    std::string xml;
    // O fim do tipo da relação ("chartsheet", "dialogsheet"), ou o tipo inteiro quando não é do
    // espaço de nomes das relações comuns (o das folhas de macro).
    std::string tipoRelacao = "worksheet";
};

inline std::string tipoRelacaoCompleto(const std::string& tipo) {
    return tipo.find("://") != std::string::npos ? tipo : std::string(kNsRelacoes) + "/" + tipo;
}

// A pasta da parte dentro de xl/, como o programa de planilhas a nomeia.
inline std::string pastaDaFolha(const std::string& tipo) {
    if (tipo == "worksheet") return "worksheets";
    if (tipo.find("Macrosheet") != std::string::npos) return "macrosheets";
    return tipo + "s";
}

struct PacoteTeste {
    std::vector<FolhaTeste> folhas;
    std::string textos;           // xl/sharedStrings.xml; vazio = sem a parte
    std::string estilos;          // xl/styles.xml; vazio = sem a parte
    const char* data1904 = nullptr;  // o valor do atributo date1904; nulo, sem o atributo
    bool relacaoTextosSemParte = false;  // a relação existe, a parte não
};

// <worksheet> com <sheetData> em volta das linhas dadas.
inline std::string planilhaXml(const std::string& linhas) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
           kNsPrincipal + "\" xmlns:r=\"" + kNsRelacoes + "\"><dimension ref=\"A1\"/><sheetData>" + linhas +
           "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

inline std::string textosXml(const std::vector<std::string>& itens) {
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kNsPrincipal +
                    "\" count=\"" + std::to_string(itens.size()) + "\" uniqueCount=\"" + std::to_string(itens.size()) + "\">";
    for (const auto& i : itens) s += "<si>" + i + "</si>";
    return s + "</sst>";
}

// Estilos: índice 0 geral; depois um por formato dado (id embutido ou código próprio).
inline std::string estilosXml(const std::vector<std::pair<int, std::string>>& formatos) {
    std::string proprios, xfs = "<xf numFmtId=\"0\" fontId=\"0\"/>";
    int n = 0;
    for (const auto& [id, codigo] : formatos) {
        if (!codigo.empty()) {
            proprios += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + codigo + "\"/>";
            ++n;
        }
        xfs += "<xf numFmtId=\"" + std::to_string(id) + "\" fontId=\"0\" applyNumberFormat=\"1\"/>";
    }
    return std::string("<styleSheet xmlns=\"") + kNsPrincipal + "\"><numFmts count=\"" + std::to_string(n) + "\">" +
           proprios + "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(formatos.size() + 1) + "\">" + xfs + "</cellXfs></styleSheet>";
}

inline Partes partesDoPacote(const PacoteTeste& p) {
    std::string sheets, rels;
    Partes partes;
    int i = 0;
    for (const auto& f : p.folhas) {
        ++i;
        std::string alvo = pastaDaFolha(f.tipoRelacao) + "/sheet" + std::to_string(i) + ".xml";
        sheets += "<sheet name=\"" + f.nome + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
        rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + tipoRelacaoCompleto(f.tipoRelacao) +
                "\" Target=\"" + alvo + "\"/>";
        if (!f.xml.empty()) partes.emplace_back("xl/" + alvo, f.xml);
    }
    if (!p.textos.empty() || p.relacaoTextosSemParte)
        rels += std::string("<Relationship Id=\"rIdT\" Type=\"") + kNsRelacoes + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!p.estilos.empty())
        rels += std::string("<Relationship Id=\"rIdE\" Type=\"") + kNsRelacoes + "/styles\" Target=\"/xl/styles.xml\"/>";
    partes.emplace_back("[Content_Types].xml",
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    partes.emplace_back("_rels/.rels",
                        std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"") +
                            kNsRelacoes + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    partes.emplace_back("xl/workbook.xml", std::string("<workbook xmlns=\"") + kNsPrincipal + "\" xmlns:r=\"" + kNsRelacoes +
                                               "\">" + (p.data1904 ? "<workbookPr date1904=\"" + std::string(p.data1904) + "\"/>" : std::string("<workbookPr/>")) +
                                               "<sheets>" + sheets + "</sheets></workbook>");
    partes.emplace_back("xl/_rels/workbook.xml.rels",
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                            "</Relationships>");
    if (!p.textos.empty()) partes.emplace_back("xl/sharedStrings.xml", p.textos);
    if (!p.estilos.empty()) partes.emplace_back("xl/styles.xml", p.estilos);
    return partes;
}

inline fs::path montarXlsx(const PastaTemporaria& pasta, const PacoteTeste& p, const std::string& nome = "teste.xlsx") {
    fs::path destino = pasta / nome;
    gravarZip(destino, partesDoPacote(p));
    return destino;
}

// Um pacote de uma planilha só.
inline fs::path montarXlsx(const PastaTemporaria& pasta, const std::string& linhas, const std::string& textos = {},
                           const std::string& estilos = {}) {
    PacoteTeste p;
    p.folhas.push_back({"Pesquisa", planilhaXml(linhas)});
    p.textos = textos;
    p.estilos = estilos;
    return montarXlsx(pasta, p);
}

}  // namespace orbe::planilha::teste
