#include "escrita/celulas_xml.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/erro.h"

namespace orbe::planilha {

namespace {

constexpr std::size_t kMaiorTexto = 32767;

// Montada num buffer da pilha e acrescentada de uma vez: é o trecho mais repetido da planilha.
void abrirCelula(std::string& s, std::string_view coluna, int linha, int estilo, const char* tipo) {
    char buffer[96];
    char* p = buffer;
    auto copiar = [&p](std::string_view t) {
        std::memcpy(p, t.data(), t.size());
        p += t.size();
    };
    copiar("<c r=\"");
    copiar(coluna.substr(0, 8));
    p = std::to_chars(p, p + 12, linha).ptr;
    *p++ = '"';
    if (estilo) {
        copiar(" s=\"");
        p = std::to_chars(p, p + 12, estilo).ptr;
        *p++ = '"';
    }
    if (tipo) {
        copiar(" t=\"");
        copiar(tipo);
        *p++ = '"';
    }
    *p++ = '>';
    s.append(buffer, p);
}

void abrirTexto(std::string& s, std::string_view texto) {
    s += temBrancoNaPonta(texto) ? "<t xml:space=\"preserve\">" : "<t>";
}

// Corta no limite de caracteres da célula, contados como o Excel conta (unidades UTF-16: um
// emoji vale dois), sem partir um caractere; um texto de ideogramas tem três bytes por um.
std::string_view cortarUtf8(std::string_view utf8) {
    if (utf8.size() <= kMaiorTexto) return utf8;
    std::size_t unidades = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) == 0x80) continue;  // continuação: conta no começo do caractere
        const std::size_t desta = b >= 0xF0 ? 2 : 1;
        if (unidades + desta > kMaiorTexto) return utf8.substr(0, i);
        unidades += desta;
    }
    return utf8;
}

}  // namespace

std::string_view cortarTexto(std::string_view t) { return t.substr(0, std::min(t.size(), kMaiorTexto)); }

void celulaNumero(std::string& s, std::string_view coluna, int linha, int estilo, double valor) {
    abrirCelula(s, coluna, linha, estilo, nullptr);
    s += "<v>";
    acrescentarNumero(s, valor);
    s += "</v></c>";
}

void celulaLogica(std::string& s, std::string_view coluna, int linha, int estilo, bool valor) {
    abrirCelula(s, coluna, linha, estilo, "b");
    s += valor ? "<v>1</v></c>" : "<v>0</v></c>";
}

void celulaTexto(std::string& s, std::string_view coluna, int linha, int estilo, std::string_view win1252) {
    const std::string_view t = cortarTexto(win1252);
    abrirCelula(s, coluna, linha, estilo, "inlineStr");
    s += "<is>";
    abrirTexto(s, t);
    acrescentarTextoXml(s, t);
    s += "</t></is></c>";
}

void celulaTextoUtf8(std::string& s, std::string_view coluna, int linha, int estilo, std::string_view utf8) {
    const std::string_view t = cortarUtf8(utf8);
    abrirCelula(s, coluna, linha, estilo, "inlineStr");
    s += "<is>";
    abrirTexto(s, t);
    acrescentarTextoXmlUtf8(s, t);
    s += "</t></is></c>";
}

void celulaVazia(std::string& s, std::string_view coluna, int linha, int estilo) {
    s += "<c r=\"";
    s += coluna;
    acrescentarInteiro(s, linha);
    s += "\" s=\"";
    acrescentarInteiro(s, estilo);
    s += "\"/>";
}

void acrescentarLigacaoInterna(std::string& s, std::string_view coluna, int linha, std::string_view folha,
                               std::string_view referencia) {
    s += "<hyperlink ref=\"";
    s += coluna;
    acrescentarInteiro(s, linha);
    s += "\" location=\"";
    acrescentarTextoXmlUtf8(s, nomeEmReferencia(folha));
    s += '!';
    s += referencia;
    s += "\" display=\"";
    s += referencia;
    s += "\"/>";
}

void celulaLigacaoPorFormula(std::string& s, std::string_view coluna, int linha, int estilo, std::string_view folha,
                             std::string_view referencia) {
    abrirCelula(s, coluna, linha, estilo, "str");
    s += "<f>";
    acrescentarTextoXmlUtf8(s, "HYPERLINK(\"#" + nomeEmReferencia(folha) + "!" + std::string(referencia) + "\",\"" +
                                   std::string(referencia) + "\")");
    s += "</f><v>";
    s += referencia;
    s += "</v></c>";
}

std::string inicioNotas() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<authors><author></author></authors><commentList>";
}

void acrescentarNota(std::string& s, std::string_view coluna, int linha, std::string_view win1252) {
    const std::string_view t = cortarTexto(win1252);
    s += "<comment ref=\"";
    s += coluna;
    acrescentarInteiro(s, linha);
    s += "\" authorId=\"0\"><text>";
    abrirTexto(s, t);
    acrescentarTextoXml(s, t);
    s += "</t></text></comment>";
}

std::string fimNotas() { return "</commentList></comments>"; }

// O Excel numera as caixas em blocos de 1024 por desenho (a partir de 1024): o mapa diz
// quais blocos o desenho usa.
std::string inicioDesenhoNotas(std::int64_t maximoNotas) {
    std::string s =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
        "<o:idmap v:ext=\"edit\" data=\"";
    const std::int64_t blocos = (1024 + std::max<std::int64_t>(maximoNotas, 1)) / 1024;
    for (std::int64_t b = 1; b <= blocos; ++b) {
        if (b > 1) s += ',';
        acrescentarInteiro(s, b);
    }
    s += "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
         "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
         "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    return s;
}

void acrescentarFormaNota(std::string& s, std::int64_t indice, int linha, int coluna, std::string_view texto,
                          bool visivel) {
    // Largura para uma crítica típica numa linha só; altura pelo tamanho do texto.
    const auto linhasTexto = static_cast<int>(std::count(texto.begin(), texto.end(), '\n')) +
                             static_cast<int>(texto.size() / 55) + 1;
    const int alturaLinhas = std::min(20, 1 + linhasTexto);  // em linhas da planilha (15 pt)
    const int r = linha - 1, k = coluna - 1;
    const int topo = r == 0 ? 0 : r - 1;
    s += "<v:shape id=\"_x0000_s";
    acrescentarInteiro(s, 1025 + indice);
    s += "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:270pt;height:";
    acrescentarInteiro(s, 15 * alturaLinhas);
    s += "pt;z-index:";
    acrescentarInteiro(s, indice + 1);
    s += visivel ? ";visibility:visible" : ";visibility:hidden";
    s += "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
         "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
         "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
         "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
    acrescentarInteiro(s, k + 1);
    s += ", 15, ";
    acrescentarInteiro(s, topo);
    s += ", 10, ";
    acrescentarInteiro(s, k + 6);
    s += ", 15, ";
    acrescentarInteiro(s, topo + alturaLinhas);
    s += ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>";
    acrescentarInteiro(s, r);
    s += "</x:Row><x:Column>";
    acrescentarInteiro(s, k);
    s += visivel ? "</x:Column><x:Visible/></x:ClientData></v:shape>" : "</x:Column></x:ClientData></v:shape>";
}

std::string fimDesenhoNotas() { return "</xml>"; }

void LinhasXml::irPara(int linha, int coluna) {
    if (linha < linha_ || (linha == linha_ && coluna <= ultimaColuna_))
        throw Erro("célula fora de ordem na montagem da planilha");
    if (linha != linha_) {
        if (linha_) s_ += "</row>";
        s_ += "<row r=\"";
        acrescentarInteiro(s_, linha);
        s_ += "\">";
        linha_ = linha;
        if (parte_) parte_->entregarSeCheio();
    }
    ultimaColuna_ = coluna;
    coluna_ = coluna <= 26 ? std::string(letras_.letras(coluna)) : letrasDaColuna(coluna);
}

LinhasXml& LinhasXml::texto(int linha, int coluna, std::string_view win1252, int estilo) {
    irPara(linha, coluna);
    celulaTexto(s_, coluna_, linha, estilo, win1252);
    return *this;
}

LinhasXml& LinhasXml::textoUtf8(int linha, int coluna, std::string_view utf8, int estilo) {
    irPara(linha, coluna);
    celulaTextoUtf8(s_, coluna_, linha, estilo, utf8);
    return *this;
}

LinhasXml& LinhasXml::numero(int linha, int coluna, double valor, int estilo) {
    irPara(linha, coluna);
    celulaNumero(s_, coluna_, linha, estilo, valor);
    return *this;
}

void LinhasXml::fechar() {
    if (linha_) s_ += "</row>";
    linha_ = 0;
    ultimaColuna_ = 0;
}

}  // namespace orbe::planilha
