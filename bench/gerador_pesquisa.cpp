#include "bench/gerador_pesquisa.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace orbe::bench {

namespace {

constexpr std::array<const char*, 49> kCabecalho = {
    "item_8",    "item_9",     "item_10",   "item_11",        "item_12",         "item_13",   "item_14_1",
    "item_14_2", "item_15_1",  "item_15_2", "item_16",        "item_17",         "item_18",   "item_19",
    "item_20",   "item_21",    "item_22",   "item_23",        "item_24",         "item_25",   "item_26",
    "item_27",   "item_28",    "item_29",   "item_30",        "item_31",         "item_32",   "item_33",
    "item_34",   "item_35",    "item_36",   "aeroporto",      "dia_voo",         "dia_entrevista",
    "hora_entrevista", "local_entrevista", "nome_pesq", "nome_pax", "contato_pax", "genero", "idade",
    "escolaridade", "tipo_voo", "num_voo", "empresa_aerea", "qt_embarque", "destino_final", "tipo_acesso",
    "conexao_pax"};

const std::array<const char*, 4> kLocais = {"Embarque doméstico", "Embarque internacional", "Portão 12", "Sala VIP"};
const std::array<const char*, 3> kPesquisadores = {"Ana Luíza", "Bruno Sá", "Carla D'Ávila"};
const std::array<const char*, 4> kEmpresas = {"GLO", "TAM", "AZU", "TAP"};

// Uma célula da entrevista i, coluna c (0 a 48): número, data, hora ou texto.
struct Celula {
    enum class Tipo { Numero, Data, Hora, Texto } tipo;
    double numero = 0;
    std::string texto;
};

Celula celula(int i, int c) {
    auto semente = static_cast<unsigned>(i) * 2654435761u;
    auto n = [](double v) { return Celula{Celula::Tipo::Numero, v, {}}; };
    auto t = [](std::string v) { return Celula{Celula::Tipo::Texto, 0, std::move(v)}; };
    if (c < 31) return n(1 + ((semente >> (c % 29)) + static_cast<unsigned>(c)) % 5);
    switch (c) {
        case 31: return t("SBGR");
        case 32:
        case 33: return Celula{Celula::Tipo::Data, 43891.0 + i % 28, {}};  // março de 2020
        case 34: return Celula{Celula::Tipo::Hora, (6 * 3600 + (i * 37) % 50000) / 86400.0, {}};
        case 35: return t(kLocais[static_cast<std::size_t>(i) % kLocais.size()]);
        case 36: return t(kPesquisadores[static_cast<std::size_t>(i) % kPesquisadores.size()]);
        case 37: return t("Passageiro " + std::to_string(i) + " da Conceição");
        case 38: return t("(11) 9" + std::to_string(10000000 + i));
        case 39: return t(i % 2 ? "F" : "M");
        case 40: return n(1 + i % 8);
        case 41: return n(1 + i % 6);
        case 42: return t(i % 3 ? "D" : "I");
        case 43: return n(1000 + i % 9000);
        case 44: return t(kEmpresas[static_cast<std::size_t>(i) % kEmpresas.size()]);
        case 45: return n(i % 3);
        case 46: return t(i % 5 ? "SP" : "ARG");
        case 47: return n(1 + i % 7);
        default: return t(i % 4 ? "N" : "S");
    }
}

void verificar(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(e));
}

void gerarComLibxlsxwriter(const std::filesystem::path& destino, int entrevistas) {
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = LXW_TRUE;
    lxw_workbook* pasta = workbook_new_opt(destino.c_str(), &opcoes);
    if (!pasta) throw std::runtime_error("não foi possível criar " + destino.string());
    lxw_worksheet* planilha = workbook_add_worksheet(pasta, "Pesquisa");
    lxw_format* data = workbook_add_format(pasta);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* hora = workbook_add_format(pasta);
    format_set_num_format(hora, "hh:mm:ss");
    for (lxw_col_t c = 0; c < kCabecalho.size(); ++c)
        verificar(worksheet_write_string(planilha, 0, c, kCabecalho[c], nullptr));
    for (int i = 1; i <= entrevistas; ++i) {
        for (int c = 0; c < 49; ++c) {
            Celula v = celula(i, c);
            auto l = static_cast<lxw_row_t>(i);
            auto col = static_cast<lxw_col_t>(c);
            switch (v.tipo) {
                case Celula::Tipo::Numero: verificar(worksheet_write_number(planilha, l, col, v.numero, nullptr)); break;
                case Celula::Tipo::Data: verificar(worksheet_write_number(planilha, l, col, v.numero, data)); break;
                case Celula::Tipo::Hora: verificar(worksheet_write_number(planilha, l, col, v.numero, hora)); break;
                case Celula::Tipo::Texto: verificar(worksheet_write_string(planilha, l, col, v.texto.c_str(), nullptr)); break;
            }
        }
    }
    verificar(workbook_close(pasta));
}

std::string numeroXml(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Tabela de textos: os fixos primeiro, depois passageiro e contato de cada entrevista.
class TabelaTextos {
public:
    explicit TabelaTextos(std::FILE* saida) : saida_(saida) {}
    // O índice de um texto repetido é o da sua entrada na tabela, que os únicos intercalam.
    std::size_t indice(const std::string& texto) {
        auto achado = fixos_.find(texto);
        if (achado != fixos_.end()) return achado->second;
        return acrescentar(texto, true);
    }
    std::size_t unico(const std::string& texto) { return acrescentar(texto, false); }

private:
    std::size_t acrescentar(const std::string& texto, bool fixo) {
        std::string e;
        for (char ch : texto) {
            if (ch == '&') e += "&amp;";
            else if (ch == '<') e += "&lt;";
            else e += ch;
        }
        std::fprintf(saida_, "<si><t>%s</t></si>", e.c_str());
        if (fixo) fixos_.emplace(texto, total_);
        return total_++;
    }
    std::FILE* saida_;
    std::unordered_map<std::string, std::size_t> fixos_;
    std::size_t total_ = 0;
};

void gerarComTextosCompartilhados(const std::filesystem::path& destino, int entrevistas) {
    auto planilhaTmp = destino.string() + ".sheet1.xml";
    auto textosTmp = destino.string() + ".sharedStrings.xml";
    {
        Arquivo planilha(std::fopen(planilhaTmp.c_str(), "wb"));
        Arquivo textos(std::fopen(textosTmp.c_str(), "wb"));
        if (!planilha || !textos) throw std::runtime_error("não foi possível gravar os temporários");
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"http://schemas."
                   "openxmlformats.org/spreadsheetml/2006/main\">", textos.get());
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://schemas."
                   "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                   "officeDocument/2006/relationships\"><dimension ref=\"A1:AW",
                   planilha.get());
        std::fprintf(planilha.get(), "%d\"/><sheetData>", entrevistas + 1);
        TabelaTextos tabela(textos.get());
        std::vector<std::string> letras;
        for (int c = 0; c < 49; ++c) letras.push_back(colunaLetras(c));
        std::string linha;
        for (int i = 0; i <= entrevistas; ++i) {
            std::string l = std::to_string(i + 1);
            linha = "<row r=\"" + l + "\" spans=\"1:49\">";
            for (int c = 0; c < 49; ++c) {
                Celula v = i == 0 ? Celula{Celula::Tipo::Texto, 0, kCabecalho[static_cast<std::size_t>(c)]} : celula(i, c);
                linha += "<c r=\"" + letras[static_cast<std::size_t>(c)] + l + "\"";
                switch (v.tipo) {
                    case Celula::Tipo::Numero: linha += "><v>" + numeroXml(v.numero) + "</v></c>"; break;
                    case Celula::Tipo::Data: linha += " s=\"1\"><v>" + numeroXml(v.numero) + "</v></c>"; break;
                    case Celula::Tipo::Hora: linha += " s=\"2\"><v>" + numeroXml(v.numero) + "</v></c>"; break;
                    case Celula::Tipo::Texto: {
                        bool unico = i > 0 && (c == 37 || c == 38);
                        std::size_t k = unico ? tabela.unico(v.texto) : tabela.indice(v.texto);
                        linha += " t=\"s\"><v>" + std::to_string(k) + "</v></c>";
                    }
                }
            }
            linha += "</row>";
            std::fwrite(linha.data(), 1, linha.size(), planilha.get());
        }
        std::fputs("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                   "footer=\"0.3\"/></worksheet>",
                   planilha.get());
        std::fputs("</sst>", textos.get());
        if (std::ferror(planilha.get()) || std::ferror(textos.get())) throw std::runtime_error("erro de gravação");
    }

    empacotarPesquisaXlsx(destino, planilhaTmp, textosTmp);
    std::filesystem::remove(planilhaTmp);
    std::filesystem::remove(textosTmp);
}

}  // namespace

std::string colunaLetras(int c) {
    std::string s;
    for (int k = c + 1; k > 0; k = (k - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (k - 1) % 26));
    return s;
}

void empacotarPesquisaXlsx(const std::filesystem::path& destino, const std::string& planilhaTmp,
                           const std::string& textosTmp) {
    static const std::string tipos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"http://schemas.openxmlformats."
        "org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/"
        "sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
    static const std::string raiz =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://"
        "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
        "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    static const std::string pasta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"http://"
        "schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships\"><sheets><sheet name=\"Pesquisa\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "</workbook>";
    static const std::string relacoes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://"
        "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
        "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    static const std::string estilos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"http://"
        "schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
        "formatCode=\"dd/mm/yyyy\"/></numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "</fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\">"
        "<border/></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "</cellStyleXfs><cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"21\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
        "</styleSheet>";

    int erro = 0;
    zip_t* z = zip_open(destino.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("não foi possível criar " + destino.string());
    auto adicionar = [&](const char* nome, zip_source_t* fonte) {
        if (!fonte || zip_file_add(z, nome, fonte, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(fonte);
            zip_discard(z);
            throw std::runtime_error(std::string("zip: ") + nome);
        }
    };
    adicionar("[Content_Types].xml", zip_source_buffer(z, tipos.data(), tipos.size(), 0));
    adicionar("_rels/.rels", zip_source_buffer(z, raiz.data(), raiz.size(), 0));
    adicionar("xl/workbook.xml", zip_source_buffer(z, pasta.data(), pasta.size(), 0));
    adicionar("xl/_rels/workbook.xml.rels", zip_source_buffer(z, relacoes.data(), relacoes.size(), 0));
    adicionar("xl/styles.xml", zip_source_buffer(z, estilos.data(), estilos.size(), 0));
    adicionar("xl/sharedStrings.xml", zip_source_file(z, textosTmp.c_str(), 0, -1));
    adicionar("xl/worksheets/sheet1.xml", zip_source_file(z, planilhaTmp.c_str(), 0, -1));
    if (zip_close(z) < 0) {
        zip_discard(z);
        throw std::runtime_error("zip_close");
    }
}

void gerarPesquisaClasseV(const std::filesystem::path& destino, int entrevistas, FormaTextos forma) {
    if (forma == FormaTextos::Embutidos) gerarComLibxlsxwriter(destino, entrevistas);
    else gerarComTextosCompartilhados(destino, entrevistas);
}

std::filesystem::path pesquisaClasseV(const std::filesystem::path& pasta, int entrevistas, FormaTextos forma) {
    std::filesystem::create_directories(pasta);
    auto destino = pasta / ("pesquisa_v_" + std::to_string(entrevistas) +
                            (forma == FormaTextos::Embutidos ? "_embutidos" : "_compartilhados") + ".xlsx");
    std::error_code ec;
    if (std::filesystem::exists(destino, ec) && std::filesystem::file_size(destino, ec) > 0) return destino;
    auto temporario = destino;
    temporario += ".gerando";
    gerarPesquisaClasseV(temporario, entrevistas, forma);
    std::filesystem::rename(temporario, destino);
    return destino;
}

}  // namespace orbe::bench
