/*
 * Builds as strings the XML that surrounds the rows of an .xlsx workbook. inicioFolha() leaves
 * <sheetData> open, the caller sends the rows, and fimFolha() closes it, so both need the same
 * LeiauteFolha. partesFixas() returns the parts that depend only on the list of sheets. The pieces
 * are tied together by numbers: a sheet's position gives its file name, sheetId and rId, and the
 * order of the cell formats in estilos() gives the EstiloCelula values.
 */
#include "escrita/pacote_xlsx.h"

#include <algorithm>

#include "escrita/xml_escrita.h"

namespace orbe::planilha {

namespace {

constexpr std::string_view kCabecalhoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kEspacoPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the r: namespace of the workbook and sheets, and as the prefix that relacao()
// puts before each relation type.
constexpr std::string_view kEspacoRelacoes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The used range, from A1 to the last cell: 10 rows and 5 columns give "A1:E10". An empty sheet
// gives "A1", since a zero row or column has no valid reference.
std::string dimensao(const LeiauteFolha& f) {
    if (f.ultimaLinha < 1 || f.ultimaColuna < 1) return "A1";
    std::string d = "A1:" + letrasDaColuna(f.ultimaColuna);
    acrescentarInteiro(d, f.ultimaLinha);
    return d;
}

// 'Nome'!$A$1:$E$10
std::string areaAbsoluta(const LeiauteFolha& f) {
    // Has no case for an empty sheet, so callers must check temFiltro() first; with column 0 the
    // letters would be missing from the reference.
    std::string a = nomeEmReferencia(f.nomeUtf8) + "!$A$1:$" + letrasDaColuna(f.ultimaColuna) + "$";
    acrescentarInteiro(a, f.ultimaLinha);
    return a;
}

// Asked by both pasta() and fimFolha(), so the hidden filter name and the <autoFilter> element
// appear together or not at all. An empty sheet gets neither, even if a filter was requested.
bool temFiltro(const LeiauteFolha& f) { return f.filtro && f.ultimaLinha >= 1 && f.ultimaColuna >= 1; }

// Cells refer to the formats in cellXfs by position, so a format added, removed or moved here
// shifts the indexes of EstiloCelula, and the count attributes must follow.
std::string estilos() {
    // Fontes: 0 padrão, 1 negrito, 2 ligação. Preenchimentos: 0 e 1 os obrigatórios, 2 o
    // vermelho claro das células criticadas.
    std::string s(kCabecalhoXml);
    s += "<styleSheet xmlns=\"";
    s += kEspacoPrincipal;
    s += "\"><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"hh:mm:ss\"/><numFmt numFmtId=\"166\" formatCode=\"dd/mm/yyyy hh:mm:ss\"/>"
         "</numFmts><fonts count=\"3\">"
         "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><u/><sz val=\"11\"/><color rgb=\"FF0563C1\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "</fonts><fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFC7CE\"/><bgColor indexed=\"64\"/></patternFill></fill>"
         "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"11\">"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // Writes formats 1 to 7. The first round (m = 0) starts at f = 1, because format 0 is already
    // written, and gives 1 to 3; the second repeats them on the red fill as 4 to 7, starting with
    // the plain one.
    for (int m = 0; m < 2; ++m) {
        for (int f = m == 0 ? 1 : 0; f < 4; ++f) {
            s += "<xf numFmtId=\"";
            // f from 1 to 3 picks the number formats 164, 165 and 166 declared above. For example,
            // m = 1 and f = 2 is index 6, a marked time, with format 165.
            acrescentarInteiro(s, f == 0 ? 0 : 163 + f);
            s += m ? "\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\""
                   : "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
            s += f ? " applyNumberFormat=\"1\"/>" : "/>";
        }
    }
    // Formats 8, 9 and 10: bold title, link, and wrapped text aligned to the top. They complete
    // the 11 announced in cellXfs.
    s += "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
         "<alignment wrapText=\"1\" vertical=\"top\"/></xf>"
         "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "</styleSheet>";
    return s;
}

std::string tipos(const std::vector<LeiauteFolha>& folhas) {
    std::string s(kCabecalhoXml);
    s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    bool notas = false;
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        s += "<Override PartName=\"/" + parteFolha(static_cast<int>(i) + 1) +
             "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // One flag for the whole package, because there is a single notes part, kParteNotas,
        // however many sheets are listed.
        notas = notas || folhas[i].notas;
    }
    if (notas)
        s += std::string("<Override PartName=\"/") + kParteNotas +
             "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
    s += "</Types>";
    return s;
}

// The three values go in without escaping, so they must already be valid inside an XML attribute.
// The target is relative to the folder of the part that owns the relation, hence
// "worksheets/sheet1.xml" from the workbook and "../comments1.xml" from a sheet.
std::string relacao(std::string_view id, std::string_view tipo, std::string_view alvo) {
    std::string r = "<Relationship Id=\"";
    r += id;
    r += "\" Type=\"";
    r += kEspacoRelacoes;
    r += "/";
    r += tipo;
    r += "\" Target=\"";
    r += alvo;
    r += "\"/>";
    return r;
}

std::string relacoes(const std::string& corpo) {
    return std::string(kCabecalhoXml) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + corpo +
           "</Relationships>";
}

// folha counts from 0, as localSheetId requires, unlike sheetId and rId, which count from 1 here.
std::string nomeDefinido(std::string_view nome, std::size_t folha, std::string_view valor, bool oculto) {
    std::string d = "<definedName name=\"";
    d += nome;
    d += "\" localSheetId=\"";
    acrescentarInteiro(d, static_cast<long long>(folha));
    d += oculto ? "\" hidden=\"1\">" : "\">";
    // The value holds a sheet name, which may contain & or <, so it is escaped. The name itself is
    // a fixed text from pasta() and goes in as it is.
    acrescentarTextoXmlUtf8(d, valor);
    return d + "</definedName>";
}

std::string pasta(const std::vector<LeiauteFolha>& folhas) {
    std::string s(kCabecalhoXml);
    s += "<workbook xmlns=\"";
    s += kEspacoPrincipal;
    s += "\" xmlns:r=\"";
    s += kEspacoRelacoes;
    s += "\"><bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        s += "<sheet name=\"";
        acrescentarTextoXmlUtf8(s, folhas[i].nomeUtf8);
        s += "\" sheetId=\"";
        acrescentarInteiro(s, static_cast<long long>(i + 1));
        // Must match the Id that partesFixas() gives the same sheet in xl/_rels/workbook.xml.rels;
        // that is how the workbook finds the sheet's part.
        s += "\" r:id=\"rId";
        acrescentarInteiro(s, static_cast<long long>(i + 1));
        s += "\"/>";
    }
    s += "</sheets>";
    // Na ordem do nome (sem o _xlnm.) e da planilha, como o Excel os guarda.
    std::string nomes;
    for (std::size_t i = 0; i < folhas.size(); ++i)
        if (temFiltro(folhas[i])) nomes += nomeDefinido("_xlnm._FilterDatabase", i, areaAbsoluta(folhas[i]), true);
    for (std::size_t i = 0; i < folhas.size(); ++i)
        if (folhas[i].repetirTitulo)
            nomes += nomeDefinido("_xlnm.Print_Titles", i, nomeEmReferencia(folhas[i].nomeUtf8) + "!$1:$1", false);
    // The element is left out when no sheet has a filter or a repeated title.
    if (!nomes.empty()) s += "<definedNames>" + nomes + "</definedNames>";
    s += "</workbook>";
    return s;
}

}  // namespace

std::string parteFolha(int indice) {
    std::string p = "xl/worksheets/sheet";
    acrescentarInteiro(p, indice);
    return p + ".xml";
}

// Elements are written in the order the worksheet schema fixes: sheetPr, dimension, sheetViews,
// sheetFormatPr, cols, sheetData. A new element has to go in its place in that sequence, not just
// at the end.
std::string inicioFolha(const LeiauteFolha& f) {
    std::string s(kCabecalhoXml);
    s += "<worksheet xmlns=\"";
    s += kEspacoPrincipal;
    s += "\" xmlns:r=\"";
    s += kEspacoRelacoes;
    s += "\">";
    if (f.umaPaginaDeLargura) s += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    s += "<dimension ref=\"" + dimensao(f) + "\"/>";
    // The tag is left open on purpose; each of the three branches below closes it in its own way.
    s += "<sheetViews><sheetView workbookViewId=\"0\"";
    // Both coordinates are needed. With just one of them set, the sheet opens as if no focus had
    // been given.
    const bool emFoco = f.linhaEmFoco >= 1 && f.colunaEmFoco >= 1;
    std::string foco = "A2";
    std::string topo = "A2";
    if (emFoco) {
        foco = letrasDaColuna(f.colunaEmFoco);
        acrescentarInteiro(foco, f.linhaEmFoco);
        // A parte de baixo dos títulos começa umas linhas acima da célula em foco.
        topo.assign(1, 'A');
        // Never above row 2, since row 1 belongs to the frozen pane. Focus on row 12 puts row 7 at
        // the top; focus on row 4 would give -1 and becomes 2.
        acrescentarInteiro(topo, std::max(2, f.linhaEmFoco - 5));
    }
    // With a frozen title, the selection must name the bottomLeft pane, where the focused cell
    // lies; without a focus it falls on A2. Unfrozen, a selection is written only if there is a
    // focus, and topo isn't used.
    if (f.congelarTitulo)
        s += "><pane ySplit=\"1\" topLeftCell=\"" + topo +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"" + foco +
             "\" sqref=\"" + foco + "\"/></sheetView>";
    else if (emFoco)
        s += "><selection activeCell=\"" + foco + "\" sqref=\"" + foco + "\"/></sheetView>";
    else
        s += "/>";
    s += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!f.larguras.empty()) {
        s += "<cols>";
        // Each entry becomes a <col> covering a single column (min equal to max), in the order
        // given. Widths pass through acrescentarNumero(), so the decimal separator is a point in
        // any locale.
        for (const auto& [coluna, largura] : f.larguras) {
            s += "<col min=\"";
            acrescentarInteiro(s, coluna);
            s += "\" max=\"";
            acrescentarInteiro(s, coluna);
            s += "\" width=\"";
            acrescentarNumero(s, largura);
            s += "\" customWidth=\"1\"/>";
        }
        s += "</cols>";
    }
    s += "<sheetData>";
    return s;
}

// Here too the schema fixes the order: autoFilter, hyperlinks, pageMargins, pageSetup,
// legacyDrawing.
std::string fimFolha(const LeiauteFolha& f, std::string_view ligacoes) {
    std::string s = "</sheetData>";
    if (temFiltro(f)) s += "<autoFilter ref=\"" + dimensao(f) + "\"/>";
    if (!ligacoes.empty()) {
        s += "<hyperlinks>";
        s += ligacoes;
        s += "</hyperlinks>";
    }
    s += "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
    // A4 deitado; as notas, quando há, impressas no fim da planilha.
    s += "<pageSetup paperSize=\"9\" orientation=\"landscape\"";
    // Height 0 means as many pages as the rows need. The pair depends on the fitToPage that
    // inicioFolha() writes under the same flag.
    if (f.umaPaginaDeLargura) s += " fitToWidth=\"1\" fitToHeight=\"0\"";
    if (f.notas) s += " cellComments=\"atEnd\"";
    s += "/>";
    // rId1 is the vmlDrawing relation that partesFixas() writes in the sheet's .rels; the two must
    // change together.
    if (f.notas) s += "<legacyDrawing r:id=\"rId1\"/>";
    s += "</worksheet>";
    return s;
}

// Returns the names and contents without writing anything. The sheets, the comments and the VML
// drawing are referred to but not included: whoever assembles the package must add them under the
// names used here.
std::vector<std::pair<std::string, std::string>> partesFixas(const std::vector<LeiauteFolha>& folhas) {
    std::vector<std::pair<std::string, std::string>> partes;
    partes.emplace_back("[Content_Types].xml", tipos(folhas));
    partes.emplace_back("_rels/.rels", relacoes(relacao("rId1", "officeDocument", "xl/workbook.xml")));
    std::string daPasta;
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        daPasta += relacao("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
    }
    // Takes the first id after the sheets, so it can't collide with them: three sheets use rId1 to
    // rId3 and the styles get rId4.
    daPasta += relacao("rId" + std::to_string(folhas.size() + 1), "styles", "styles.xml");
    partes.emplace_back("xl/_rels/workbook.xml.rels", relacoes(daPasta));
    partes.emplace_back("xl/workbook.xml", pasta(folhas));
    partes.emplace_back("xl/styles.xml", estilos());
    // Sheets without notes get no .rels part. Both targets are fixed names, so this works for one
    // sheet with notes at most.
    for (std::size_t i = 0; i < folhas.size(); ++i)
        if (folhas[i].notas)
            partes.emplace_back("xl/worksheets/_rels/sheet" + std::to_string(i + 1) + ".xml.rels",
                                relacoes(relacao("rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                                         relacao("rId2", "comments", "../comments1.xml")));
    return partes;
}

}  // namespace orbe::planilha
