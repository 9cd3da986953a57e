#include "xlsx/xlsx_expat.h"

#include <expat.h>

#include <exception>
#include <memory>
#include <vector>

#include "base/erro.h"
#include "comum/pasta_ilegivel.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

std::string_view semPrefixo(const char* nome) {
    std::string_view n(nome);
    auto p = n.find(':');
    return p == std::string_view::npos ? n : n.substr(p + 1);
}

struct Estado {
    XML_Parser parser = nullptr;
    ManipuladorXml* manipulador = nullptr;
    int profundidade = 0;
    int maximo = 0;
    std::string motivo;              // recusa nossa (DOCTYPE, aninhamento)
    std::exception_ptr excecao;      // exceção do manipulador, relançada fora da expat
};

void parar(Estado& e, std::string motivo) {
    if (e.motivo.empty() && !e.excecao) e.motivo = std::move(motivo);
    XML_StopParser(e.parser, XML_FALSE);
}

void XMLCALL aoIniciar(void* dados, const XML_Char* nome, const XML_Char** atributos) {
    auto& e = *static_cast<Estado*>(dados);
    if (++e.profundidade > e.maximo) {
        parar(e, "aninhamento passa de " + std::to_string(e.maximo) + " níveis");
        return;
    }
    try {
        e.manipulador->inicio(semPrefixo(nome), atributos);
    } catch (...) {
        e.excecao = std::current_exception();
        XML_StopParser(e.parser, XML_FALSE);
    }
}

void XMLCALL aoTerminar(void* dados, const XML_Char* nome) {
    auto& e = *static_cast<Estado*>(dados);
    --e.profundidade;
    try {
        e.manipulador->fim(semPrefixo(nome));
    } catch (...) {
        e.excecao = std::current_exception();
        XML_StopParser(e.parser, XML_FALSE);
    }
}

void XMLCALL aoTexto(void* dados, const XML_Char* s, int n) {
    auto& e = *static_cast<Estado*>(dados);
    try {
        e.manipulador->texto(std::string_view(s, static_cast<std::size_t>(n)));
    } catch (...) {
        e.excecao = std::current_exception();
        XML_StopParser(e.parser, XML_FALSE);
    }
}

void XMLCALL aoDoctype(void* dados, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    parar(*static_cast<Estado*>(dados), "DOCTYPE não é aceito");
}

struct LiberarParser {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

const char* atributoXml(const char** atributos, std::string_view nome) {
    for (const char** a = atributos; a && *a; a += 2) {
        std::string_view n(*a);
        if (n.starts_with("xmlns")) continue;
        if (semPrefixo(*a) == nome) return a[1];
    }
    return nullptr;
}

void lerXmlExpat(LeitorParte& parte, ManipuladorXml& manipulador, int profundidadeMaxima) {
    std::unique_ptr<XML_ParserStruct, LiberarParser> parser(XML_ParserCreate(nullptr));
    if (!parser) throw Erro("Faltou memória para ler o XML.");
    Estado e;
    e.parser = parser.get();
    e.manipulador = &manipulador;
    e.maximo = profundidadeMaxima;
    XML_SetUserData(e.parser, &e);
    XML_SetElementHandler(e.parser, aoIniciar, aoTerminar);
    XML_SetCharacterDataHandler(e.parser, aoTexto);
    XML_SetStartDoctypeDeclHandler(e.parser, aoDoctype);

    constexpr std::size_t kPedaco = 64 * 1024;
    const auto buf = std::make_unique_for_overwrite<char[]>(kPedaco);  // sem zerar: só se lê o que foi lido
    for (;;) {
        std::size_t n = parte.ler(buf.get(), kPedaco);
        bool ultimo = n == 0;
        XML_Status st = XML_Parse(e.parser, buf.get(), static_cast<int>(n), ultimo ? XML_TRUE : XML_FALSE);
        if (e.excecao) std::rethrow_exception(e.excecao);
        if (!e.motivo.empty()) throw ErroXml("XML recusado (" + e.motivo + ").");
        if (st != XML_STATUS_OK)
            throw ErroXml("XML malformado na linha " +
                       std::to_string(XML_GetCurrentLineNumber(e.parser)) + " (" +
                       XML_ErrorString(XML_GetErrorCode(e.parser)) + ").");
        if (ultimo) break;
    }
}

void lerParteXml(ArquivoZip& zip, const std::string& parte, ManipuladorXml& manipulador) {
    LeitorParte leitor = zip.abrirParte(parte);
    try {
        lerXmlExpat(leitor, manipulador);
    } catch (const ErroXml& e) {
        throw Erro(mensagemNaoEPastaTrabalho(zip.caminho(), "A parte " + parte + ": " + e.what()));
    }
}

}  // namespace orbe::planilha
