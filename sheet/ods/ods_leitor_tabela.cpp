#include "ods/ods_leitor_tabela.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "comum/formula_sem_resultado.h"
#include "comum/pasta_ilegivel.h"
#include "ods/ods_valores.h"

namespace orbe::planilha {

namespace {

constexpr char kSeparador = '|';
constexpr int kProfundidadeMaxima = 256;
constexpr std::size_t kTamanhoBloco = 64 * 1024;
constexpr std::size_t kTextoMaximoCelula = 4u << 20;  // UTF-8, por célula

constexpr std::string_view kNsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kNsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kNsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kNsDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kNsCalcext = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Nome expandido pelo expat: "uri|local". Sem strlen: esta comparação roda por atributo.
bool eh(const XML_Char* nome, std::string_view ns, std::string_view local) {
    if (std::strncmp(nome, ns.data(), ns.size()) != 0 || nome[ns.size()] != kSeparador) return false;
    const XML_Char* resto = nome + ns.size() + 1;
    return std::strncmp(resto, local.data(), local.size()) == 0 && resto[local.size()] == '\0';
}

const XML_Char* atributo(const XML_Char** atributos, std::string_view ns, std::string_view local) {
    for (int i = 0; atributos[i]; i += 2)
        if (eh(atributos[i], ns, local)) return atributos[i + 1];
    return nullptr;
}

// Contagem de repetição: positiva, saturada (nunca usada para alocar).
std::int64_t contagem(const XML_Char* texto) {
    if (!texto) return 1;
    std::int64_t valor = 0;
    std::string_view t(texto);
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (erro == std::errc::result_out_of_range) return INT64_MAX / 4;
    if (erro != std::errc{} || fim != t.data() + t.size() || valor < 1) return 1;
    return std::min<std::int64_t>(valor, INT64_MAX / 4);
}

bool formulaLogica(const XML_Char* formula, bool& valor) {
    if (!formula) return false;
    std::string f(formula);
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (f.rfind("OF:", 0) == 0) f.erase(0, 3);
    if (f == "=TRUE()" || f == "=VERDADEIRO()") {
        valor = true;
        return true;
    }
    if (f == "=FALSE()" || f == "=FALSO()") {
        valor = false;
        return true;
    }
    return false;
}

// "of:=SUM([.A1])" -> "=SUM([.A1])": o prefixo do espaço de nomes vem antes do "=".
std::string semPrefixoDeFormula(const XML_Char* formula) {
    std::string_view f(formula);
    const auto doisPontos = f.find(':'), igual = f.find('=');
    if (doisPontos != std::string_view::npos && doisPontos < igual) f.remove_prefix(doisPontos + 1);
    return std::string(f);
}

// Sem calcext:value-type, o resultado de erro de uma fórmula só aparece no texto.
bool codigoDeErro(std::string_view texto) {
    for (std::string_view codigo : {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"})
        if (texto == codigo) return true;
    return texto.rfind("Err:", 0) == 0;
}

// O que a célula declara, guardado até o fim dela (o texto vem nos filhos).
struct CelulaAberta {
    std::string tipo;
    std::optional<std::string> valor, data, hora, logico, textoDeclarado;
    bool erro = false;
    bool formula = false;
    std::string textoFormula;  // UTF-8, sem o prefixo "of:", para a mensagem
    bool formulaLogica = false;
    bool valorFormula = false;
    std::int64_t repeticoes = 1;
};

}  // namespace

struct LeitorTabelaOds::Estado {
    ArquivoZip& zip;
    int alvo;                 // índice da tabela pedida; -1 só para os nomes
    ModoTexto modo;
    std::string nomeArquivo;  // UTF-8, para as mensagens
    LeitorParte parte;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser{nullptr, &XML_ParserFree};

    // Estrutura
    int profundidade = 0;
    int tabelasVistas = 0;
    int nivelTabela = 0;      // tabelas abertas (as aninhadas não contam como planilha)
    bool naTabelaAlvo = false;
    bool fimTabela = false;
    bool suspenso = false;
    bool fimParte = false;
    bool blocoFinal = false;  // o último bloco já foi entregue ao parser
    std::vector<std::string> nomes;
    std::string nomeTabelaAlvo;  // UTF-8
    std::optional<std::string> erro;
    std::string referenciaErro;  // quando o erro é de uma célula

    // Linha e célula correntes
    bool naLinha = false;
    std::int64_t proximaLinha = 1;
    std::int64_t proximaColuna = 1;
    LinhaOds linha;
    bool linhaPronta = false;
    bool naCelula = false;
    int profundidadeCelula = 0;
    CelulaAberta celula;
    std::string texto;  // UTF-8
    int paragrafos = 0;
    int profundidadeParagrafo = 0;  // 0 = fora de parágrafo
    int ignorando = 0;              // dentro de anotações e desenhos

    Estado(ArquivoZip& z, int indice, ModoTexto m)
        : zip(z), alvo(indice), modo(m), nomeArquivo(sistema::utf8DoCaminho(z.caminho())), parte(z.abrirParteEmFluxo("content.xml")) {}

    void falhar(std::string motivo) {
        if (!erro) erro = std::move(motivo);
        XML_StopParser(parser.get(), XML_FALSE);
    }

    // Falha de uma célula: a referência vai junto (a coluna passa de XFD só quando a
    // própria referência é o problema).
    void falharCelula(const std::string& motivo) {
        auto linhaRef = static_cast<int>(std::min<std::int64_t>(linha.primeira, kMaiorLinha + 1));
        auto colunaRef = static_cast<int>(std::min<std::int64_t>(proximaColuna, kMaiorColuna + 1));
        if (!erro) referenciaErro = referenciaCelula(linhaRef, colunaRef);
        falhar(motivo);
    }

    void inicio(const XML_Char* nome, const XML_Char** atributos);
    void fim(const XML_Char* nome);
    void caracteres(std::string_view dados);
    void abrirCelula(const XML_Char** atributos);
    void fecharCelula();
    void fecharLinha();
    void acrescentarTexto(std::string_view dados);
    ValorCelula valorDaCelula();
    bool formulaSemResultado() const;
};

void LeitorTabelaOds::Estado::acrescentarTexto(std::string_view dados) {
    if (texto.size() + dados.size() > kTextoMaximoCelula) {
        falharCelula("texto longo demais");
        return;
    }
    texto += dados;
}

void LeitorTabelaOds::Estado::inicio(const XML_Char* nome, const XML_Char** atributos) {
    if (++profundidade > kProfundidadeMaxima) return falhar("o XML tem aninhamento profundo demais");
    if (eh(nome, kNsTable, "table")) {
        if (nivelTabela++ > 0) return;
        const XML_Char* nomeTabela = atributo(atributos, kNsTable, "name");
        std::string utf8 = nomeTabela ? nomeTabela : "";
        nomes.push_back(utf8);
        naTabelaAlvo = tabelasVistas++ == alvo;
        if (naTabelaAlvo) nomeTabelaAlvo = utf8;
        return;
    }
    if (!naTabelaAlvo || nivelTabela != 1) return;
    if (naCelula) {
        if (ignorando > 0) {
            ++ignorando;
        } else if (eh(nome, kNsOffice, "annotation") || eh(nome, kNsDraw, "frame") ||
                   eh(nome, kNsDraw, "custom-shape") || eh(nome, kNsDraw, "g")) {
            ignorando = 1;
        } else if (profundidadeParagrafo == 0 && (eh(nome, kNsText, "p") || eh(nome, kNsText, "h"))) {
            if (paragrafos++ > 0) acrescentarTexto("\n");
            profundidadeParagrafo = profundidade;
        } else if (profundidadeParagrafo > 0 && eh(nome, kNsText, "s")) {
            std::int64_t espacos = contagem(atributo(atributos, kNsText, "c"));
            if (static_cast<std::uint64_t>(espacos) + texto.size() > kTextoMaximoCelula)
                return falharCelula("texto longo demais");
            texto.append(static_cast<std::size_t>(espacos), ' ');
        } else if (profundidadeParagrafo > 0 && eh(nome, kNsText, "tab")) {
            acrescentarTexto("\t");
        } else if (profundidadeParagrafo > 0 && eh(nome, kNsText, "line-break")) {
            acrescentarTexto("\n");
        }
        return;
    }
    if (eh(nome, kNsTable, "table-row")) {
        naLinha = true;
        proximaColuna = 1;
        linha.primeira = proximaLinha;
        linha.repeticoes = contagem(atributo(atributos, kNsTable, "number-rows-repeated"));
        linha.celulas.clear();
    } else if (naLinha && (eh(nome, kNsTable, "table-cell") || eh(nome, kNsTable, "covered-table-cell"))) {
        abrirCelula(atributos);
    }
}

void LeitorTabelaOds::Estado::abrirCelula(const XML_Char** atributos) {
    naCelula = true;
    profundidadeCelula = profundidade;
    celula = CelulaAberta{};
    texto.clear();
    paragrafos = 0;
    profundidadeParagrafo = 0;
    ignorando = 0;
    // Uma passada pelos atributos (são lidos em toda célula).
    const XML_Char* repeticoes = nullptr;
    for (int i = 0; atributos[i]; i += 2) {
        const XML_Char* nome = atributos[i];
        const XML_Char* valor = atributos[i + 1];
        if (eh(nome, kNsOffice, "value-type")) celula.tipo = valor;
        else if (eh(nome, kNsOffice, "value")) celula.valor = valor;
        else if (eh(nome, kNsOffice, "date-value")) celula.data = valor;
        else if (eh(nome, kNsOffice, "time-value")) celula.hora = valor;
        else if (eh(nome, kNsOffice, "boolean-value")) celula.logico = valor;
        else if (eh(nome, kNsOffice, "string-value")) celula.textoDeclarado = valor;
        else if (eh(nome, kNsCalcext, "value-type")) celula.erro = std::string_view(valor) == "error";
        else if (eh(nome, kNsTable, "formula")) {
            celula.formula = true;
            celula.textoFormula = semPrefixoDeFormula(valor);
            celula.formulaLogica = formulaLogica(valor, celula.valorFormula);
        }
        else if (eh(nome, kNsTable, "number-columns-repeated")) repeticoes = valor;
    }
    celula.repeticoes = contagem(repeticoes);
}

// A fórmula sem o valor que o tipo declara (ou sem tipo e sem texto) não tem resultado
// guardado; um tipo de texto sem texto é o resultado vazio.
bool LeitorTabelaOds::Estado::formulaSemResultado() const {
    if (!celula.formula || celula.erro) return false;
    const std::string& tipo = celula.tipo;
    if (tipo.empty()) return texto.empty() && !celula.textoDeclarado;
    if (tipo == "float" || tipo == "percentage" || tipo == "currency") return !celula.valor;
    if (tipo == "date") return !celula.data;
    if (tipo == "time") return !celula.hora;
    if (tipo == "boolean") return !celula.logico;
    return false;
}

ValorCelula LeitorTabelaOds::Estado::valorDaCelula() {
    ValorCelula v;
    const std::string& tipo = celula.tipo;
    if (formulaSemResultado()) {
        std::string_view formula = celula.textoFormula;
        if (!formula.empty() && formula[0] == '=') formula.remove_prefix(1);
        falharCelula(motivoFormulaSemResultado(formulaParaMensagem(formula)));
        return v;
    }
    auto comoTexto = [&](ValorCelula::Tipo t) {
        std::string utf8 = celula.textoDeclarado && !celula.erro ? *celula.textoDeclarado : texto;
        v.texto = modo == ModoTexto::Utf8 ? utf8Valido(utf8) : win1252DeUtf8(utf8);
        v.tipo = v.texto.empty() ? ValorCelula::Tipo::Vazio : t;
    };
    if (celula.erro || (celula.formula && (tipo.empty() || tipo == "string") && codigoDeErro(texto))) {
        comoTexto(ValorCelula::Tipo::Erro);
    } else if (tipo == "float" || tipo == "percentage" || tipo == "currency") {
        auto numero = celula.valor ? numeroOds(*celula.valor) : std::nullopt;
        if (!numero) {
            falharCelula("valor numérico inválido");
            return v;
        }
        // Um lógico gravado como fórmula constante (=TRUE()) chega como número.
        if (celula.formulaLogica && (*numero == 0 || *numero == 1)) {
            v.tipo = ValorCelula::Tipo::Logico;
            v.logico = celula.valorFormula;
        } else {
            v.tipo = ValorCelula::Tipo::Numero;
            v.numero = *numero;
        }
    } else if (tipo == "date" || tipo == "time") {
        auto serial = tipo == "date" ? (celula.data ? serialDeDataOds(*celula.data) : std::nullopt)
                                     : (celula.hora ? serialDeHoraOds(*celula.hora) : std::nullopt);
        if (!serial) {
            falharCelula(tipo == "date" ? "data inválida" : "hora inválida");
            return v;
        }
        v.tipo = ValorCelula::Tipo::Data;
        v.numero = *serial;
    } else if (tipo == "boolean") {
        std::string_view b = celula.logico ? std::string_view(*celula.logico) : std::string_view{};
        if (b != "true" && b != "false" && b != "1" && b != "0") {
            falharCelula("valor lógico inválido");
            return v;
        }
        v.tipo = ValorCelula::Tipo::Logico;
        v.logico = b == "true" || b == "1";
    } else {
        comoTexto(ValorCelula::Tipo::Texto);
    }
    return v;
}

void LeitorTabelaOds::Estado::fecharCelula() {
    naCelula = false;
    ValorCelula v = valorDaCelula();
    if (erro) return;
    if (v.tipo != ValorCelula::Tipo::Vazio) {
        if (proximaColuna + celula.repeticoes - 1 > kMaiorColuna)
            return falhar("há valor além da última coluna (XFD)");
        CelulaOds nova;
        nova.coluna = static_cast<int>(proximaColuna);
        nova.repeticoes = static_cast<int>(celula.repeticoes);
        nova.valor = std::move(v);
        linha.celulas.push_back(std::move(nova));
    }
    proximaColuna = std::min<std::int64_t>(proximaColuna + celula.repeticoes, INT64_MAX / 4);
}

void LeitorTabelaOds::Estado::fecharLinha() {
    naLinha = false;
    proximaLinha = std::min<std::int64_t>(proximaLinha + linha.repeticoes, INT64_MAX / 4);
    if (linha.celulas.empty()) return;
    if (linha.primeira + linha.repeticoes - 1 > kMaiorLinha) return falhar("há valor além da última linha (1048576)");
    linhaPronta = true;
    XML_StopParser(parser.get(), XML_TRUE);
}

void LeitorTabelaOds::Estado::fim(const XML_Char* nome) {
    --profundidade;
    if (eh(nome, kNsTable, "table")) {
        if (--nivelTabela > 0) return;
        if (naTabelaAlvo) {
            naTabelaAlvo = false;
            fimTabela = true;
            XML_StopParser(parser.get(), XML_FALSE);
        }
        return;
    }
    if (eh(nome, kNsOffice, "spreadsheet") && alvo < 0) {
        fimTabela = true;
        XML_StopParser(parser.get(), XML_FALSE);
        return;
    }
    if (!naTabelaAlvo || nivelTabela != 1) return;
    if (naCelula) {
        if (profundidade + 1 == profundidadeCelula) {
            fecharCelula();
        } else if (ignorando > 0) {
            --ignorando;
        } else if (profundidade + 1 == profundidadeParagrafo) {
            profundidadeParagrafo = 0;
        }
        return;
    }
    if (naLinha && eh(nome, kNsTable, "table-row")) fecharLinha();
}

void LeitorTabelaOds::Estado::caracteres(std::string_view dados) {
    if (naCelula && ignorando == 0 && profundidadeParagrafo > 0) acrescentarTexto(dados);
}

namespace {

void XMLCALL aoIniciar(void* dados, const XML_Char* nome, const XML_Char** atributos) {
    static_cast<LeitorTabelaOds::Estado*>(dados)->inicio(nome, atributos);
}
void XMLCALL aoTerminar(void* dados, const XML_Char* nome) {
    static_cast<LeitorTabelaOds::Estado*>(dados)->fim(nome);
}
void XMLCALL aoLerTexto(void* dados, const XML_Char* texto, int tamanho) {
    static_cast<LeitorTabelaOds::Estado*>(dados)->caracteres(
        std::string_view(texto, static_cast<std::size_t>(tamanho)));
}
void XMLCALL aoVerDoctype(void* dados, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<LeitorTabelaOds::Estado*>(dados)->falhar("o XML traz uma declaração DOCTYPE, que não é aceita");
}

// Avança o parser até haver uma linha pronta, o fim da tabela ou o fim da parte.
void avancar(LeitorTabelaOds::Estado& e) {
    auto* p = e.parser.get();
    while (!e.linhaPronta && !e.fimTabela && !e.fimParte) {
        XML_Status status;
        if (e.suspenso) {
            status = XML_ResumeParser(p);
        } else {
            void* bloco = XML_GetBuffer(p, static_cast<int>(kTamanhoBloco));
            if (!bloco) throw Erro(mensagemNaoEPastaTrabalho(e.zip.caminho(), "memória insuficiente para ler o XML"));
            std::size_t lidos = e.parte.ler(static_cast<char*>(bloco), kTamanhoBloco);
            e.blocoFinal = lidos == 0;
            status = XML_ParseBuffer(p, static_cast<int>(lidos), e.blocoFinal ? XML_TRUE : XML_FALSE);
        }
        e.suspenso = status == XML_STATUS_SUSPENDED;
        if (status == XML_STATUS_ERROR) {
            if (e.fimTabela && !e.erro) return;
            std::string motivo = e.erro ? *e.erro
                                        : std::string("o content.xml está corrompido (") +
                                              XML_ErrorString(XML_GetErrorCode(p)) + ", linha " +
                                              std::to_string(XML_GetCurrentLineNumber(p)) + ")";
            if (!e.referenciaErro.empty())
                throw Erro("Não foi possível ler a célula " + e.referenciaErro + " da planilha " + e.nomeTabelaAlvo +
                           " da pasta de trabalho " + sistema::utf8DoCaminho(e.zip.caminho()) + ": " + motivo + ".");
            if (!e.nomeTabelaAlvo.empty()) motivo = "planilha " + e.nomeTabelaAlvo + ": " + motivo;
            throw Erro(mensagemNaoEPastaTrabalho(e.zip.caminho(), motivo));
        }
        if (e.blocoFinal && status == XML_STATUS_OK) e.fimParte = true;
    }
}

}  // namespace

std::string_view CelulaOds::texto() const {
    if (!texto_) texto_ = paraTexto(valor);
    return *texto_;
}

const CelulaOds* LinhaOds::achar(int coluna) const {
    auto depois = std::upper_bound(celulas.begin(), celulas.end(), coluna,
                                   [](int c, const CelulaOds& celula) { return c < celula.coluna; });
    if (depois == celulas.begin()) return nullptr;
    const CelulaOds& candidata = *(depois - 1);
    return coluna < candidata.coluna + candidata.repeticoes ? &candidata : nullptr;
}

LeitorTabelaOds::LeitorTabelaOds(ArquivoZip& zip, int indiceTabela, ModoTexto modo)
    : estado_(std::make_unique<Estado>(zip, indiceTabela, modo)) {
    estado_->parser.reset(XML_ParserCreateNS(nullptr, kSeparador));
    if (!estado_->parser) throw Erro(mensagemNaoEPastaTrabalho(zip.caminho(), "memória insuficiente para ler o XML"));
    auto* p = estado_->parser.get();
    XML_SetUserData(p, estado_.get());
    XML_SetElementHandler(p, aoIniciar, aoTerminar);
    XML_SetCharacterDataHandler(p, aoLerTexto);
    XML_SetStartDoctypeDeclHandler(p, aoVerDoctype);
}

LeitorTabelaOds::~LeitorTabelaOds() = default;

bool LeitorTabelaOds::proximaLinha(LinhaOds& linha) {
    avancar(*estado_);
    if (!estado_->linhaPronta) return false;
    estado_->linhaPronta = false;
    linha = std::move(estado_->linha);
    estado_->linha = LinhaOds{};
    return true;
}

std::vector<std::string> nomesTabelasOds(ArquivoZip& zip) {
    LeitorTabelaOds leitor(zip, -1);
    LinhaOds linha;
    while (leitor.proximaLinha(linha)) {
    }
    return leitor.nomesVistos();
}

const std::vector<std::string>& LeitorTabelaOds::nomesVistos() const {
    return estado_->nomes;
}

}  // namespace orbe::planilha
