#include "cli/criticas_json.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <utility>

#include "base/codigo_pagina.h"
#include "base/falhas_sistema.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

namespace {

constexpr std::size_t kTamanhoLote = 1 << 20;
constexpr std::size_t kLotesNaFila = 8;
constexpr std::size_t kTamanhoBloco = 1 << 20;

std::string falhaTemporario(const char* acao, std::error_code erro) {
    return std::string("Não foi possível ") + acao + " o arquivo temporário das críticas na pasta \"" +
           sistema::caminhoParaMensagem(sistema::pastaTemporariaDoUsuario()) +
           "\": " + sistema::motivoEmPortugues(erro) + ".";
}

std::error_code erroDoC() { return {errno ? errno : EIO, std::generic_category()}; }

// O lote cru: linha e coluna (32 bits cada) e os seis textos, cada um com o seu tamanho (32 bits)
// à frente, como a execução os deu.
void acrescentarInteiro(std::string& lote, std::uint32_t v) { lote.append(reinterpret_cast<const char*>(&v), sizeof v); }

std::uint32_t lerInteiro(const char*& p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

std::string_view lerTexto(const char*& p) {
    const std::uint32_t tamanho = lerInteiro(p);
    const std::string_view texto(p, tamanho);
    p += tamanho;
    return texto;
}

}  // namespace

namespace {

// O UTF-8 de cada byte de 0x80 a 0xFF, pela tabela da página (os cinco sem caractere, U+FFFD).
struct AltosEmUtf8 {
    AltosEmUtf8() {
        for (int b = 0x80; b < 0x100; ++b) utf8[b - 0x80] = utf8DeWin1252(std::string(1, static_cast<char>(b)));
    }
    std::string utf8[0x80];
};

const AltosEmUtf8& altosEmUtf8() {
    static const AltosEmUtf8 tabela;
    return tabela;
}

// O escape de um byte ASCII como a biblioteca o faz: aspas, barra invertida, os controles com
// nome curto e os outros pelo código em quatro algarismos hexadecimais minúsculos; DEL e o
// resto como estão.
void acrescentarAsciiEscapado(std::string& saida, char c) {
    switch (c) {
        case '"': saida += "\\\""; return;
        case '\\': saida += "\\\\"; return;
        case '\b': saida += "\\b"; return;
        case '\t': saida += "\\t"; return;
        case '\n': saida += "\\n"; return;
        case '\f': saida += "\\f"; return;
        case '\r': saida += "\\r"; return;
        default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20) {
        saida += c;
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    saida += "\\u00";
    saida += kHex[u >> 4];
    saida += kHex[u & 0xF];
}

}  // namespace

void acrescentarCadeiaJson(std::string& saida, std::string_view win1252) {
    // O mesmo texto que a biblioteca dá para utf8DeWin1252(win1252) (o teste confere byte a
    // byte), sem montar um valor dela e dois textos por cadeia: com milhões de críticas, era o
    // que mais custava. O que é ASCII simples vai em trechos inteiros.
    const AltosEmUtf8& altos = altosEmUtf8();
    saida += '"';
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < win1252.size(); ++i) {
        const auto u = static_cast<unsigned char>(win1252[i]);
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') continue;
        saida.append(win1252.data() + inicio, i - inicio);
        if (u >= 0x80) saida += altos.utf8[u - 0x80];
        else acrescentarAsciiEscapado(saida, win1252[i]);
        inicio = i + 1;
    }
    saida.append(win1252.data() + inicio, win1252.size() - inicio);
    saida += '"';
}

void acrescentarCriticaJson(std::string& saida, const CriticaObservada& c) {
    saida += "{\"linha\":";
    saida += std::to_string(c.linha);
    saida += ",\"celula\":";
    acrescentarCadeiaJson(saida, planilha::referenciaCelula(c.linha, c.coluna));
    const std::pair<const char*, std::string_view> textos[] = {
        {",\"campo\":", c.campo}, {",\"valor\":", c.valor}, {",\"critica\":", c.analise},
        {",\"data\":", c.data},   {",\"hora\":", c.hora},   {",\"pesquisador\":", c.pesquisador}};
    for (const auto& [chave, texto] : textos) {
        saida += chave;
        acrescentarCadeiaJson(saida, texto);
    }
    saida += '}';
}

namespace {

sistema::ArquivoC criarTemporario() {
    std::error_code erro;
    sistema::ArquivoC temporario = sistema::criarTemporarioAnonimo(erro);
    if (!temporario) throw Erro(falhaTemporario("criar", erro));
    return temporario;
}

}  // namespace

CriticasEmJson::CriticasEmJson(ObservadorExecucao& seguinte) : CriticasEmJson(seguinte, criarTemporario()) {}

CriticasEmJson::CriticasEmJson(ObservadorExecucao& seguinte, sistema::ArquivoC temporario)
    : seguinte_(seguinte), temporario_(std::move(temporario)) {
    lote_.reserve(kTamanhoLote + 4096);
    trabalhador_ = std::thread([this] { trabalhar(); });
}

CriticasEmJson::~CriticasEmJson() {
    {
        const std::lock_guard trava(mutex_);
        fim_ = true;
    }
    mudou_.notify_all();
    if (trabalhador_.joinable()) trabalhador_.join();
}

void CriticasEmJson::critica(const CriticaObservada& c) {
    seguinte_.critica(c);
    // As do cabeçalho vêm quando a validação das linhas já passou, mas vão para a frente.
    if (c.linha == 1) {
        std::string texto;
        acrescentarCriticaJson(texto, c);
        cabecalho_.push_back(std::move(texto));
        return;
    }
    // Aqui só uma cópia dos textos: o escape fica para o trabalhador, fora do caminho da execução.
    acrescentarInteiro(lote_, static_cast<std::uint32_t>(c.linha));
    acrescentarInteiro(lote_, static_cast<std::uint32_t>(c.coluna));
    for (std::string_view texto : {c.campo, c.valor, c.analise, c.data, c.hora, c.pesquisador}) {
        acrescentarInteiro(lote_, static_cast<std::uint32_t>(texto.size()));
        lote_ += texto;
    }
    ++noTemporario_;
    if (lote_.size() >= kTamanhoLote) entregarLote();
}

void CriticasEmJson::antesDeGravar() { seguinte_.antesDeGravar(); }

void CriticasEmJson::concluida(const ConclusaoExecucao& conclusao) { seguinte_.concluida(conclusao); }

void CriticasEmJson::entregarLote() {
    std::string vazio;
    {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [this] { return fila_.size() < kLotesNaFila; });
        fila_.push_back(std::move(lote_));
        if (!livres_.empty()) {
            vazio = std::move(livres_.back());
            livres_.pop_back();
        }
    }
    mudou_.notify_all();
    lote_ = std::move(vazio);
    lote_.clear();
}

void CriticasEmJson::trabalhar() {
    bloco_.reserve(kTamanhoBloco + 64 * 1024);
    for (;;) {
        std::string lote;
        {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [this] { return !fila_.empty() || fim_; });
            if (fila_.empty()) break;
            lote = std::move(fila_.front());
            fila_.pop_front();
        }
        mudou_.notify_all();
        if (falha_.empty()) {
            try {
                codificarLote(lote);
            } catch (const std::exception& e) {
                falha_ = mensagemDaExcecao(e);
            }
        }
        lote.clear();
        const std::lock_guard trava(mutex_);
        livres_.push_back(std::move(lote));
    }
    if (falha_.empty()) gravarBloco();
    if (falha_.empty() && std::fflush(temporario_.get()) != 0) falha_ = falhaTemporario("gravar", erroDoC());
}

void CriticasEmJson::codificarLote(const std::string& lote) {
    const char* p = lote.data();
    const char* const fim = p + lote.size();
    CriticaObservada c;
    while (p < fim && falha_.empty()) {
        c.linha = static_cast<int>(lerInteiro(p));
        c.coluna = static_cast<int>(lerInteiro(p));
        for (std::string_view* texto : {&c.campo, &c.valor, &c.analise, &c.data, &c.hora, &c.pesquisador})
            *texto = lerTexto(p);
        // Cada uma com o separador à frente; a primeira da lista o perde na saída.
        bloco_ += ",\n";
        acrescentarCriticaJson(bloco_, c);
        if (bloco_.size() >= kTamanhoBloco) gravarBloco();
    }
}

void CriticasEmJson::gravarBloco() {
    if (!bloco_.empty() && std::fwrite(bloco_.data(), 1, bloco_.size(), temporario_.get()) != bloco_.size())
        falha_ = falhaTemporario("gravar", erroDoC());
    bloco_.clear();
}

void CriticasEmJson::terminar() {
    if (terminado_) return;
    terminado_ = true;
    if (!lote_.empty()) entregarLote();
    {
        const std::lock_guard trava(mutex_);
        fim_ = true;
    }
    mudou_.notify_all();
    trabalhador_.join();
    if (!falha_.empty()) throw Erro(falha_);
}

void CriticasEmJson::escrever(std::ostream& saida) {
    saida << '[';
    const char* separador = "\n";
    for (const std::string& texto : cabecalho_) {
        saida << separador << texto;
        separador = ",\n";
    }
    // Sem as do cabeçalho, a primeira do temporário perde a vírgula e fica com a quebra.
    if (noTemporario_ > 0) copiarTemporario(saida, cabecalho_.empty() ? 1 : 0);
    saida << "\n]";
}

void CriticasEmJson::copiarTemporario(std::ostream& saida, std::uint64_t inicio) {
    if (&saida == &std::cout) {
        // A saída padrão recebe o temporário direto do núcleo; o que o cout tinha vai antes.
        saida.flush();
        if (!saida) return;
        bool naLeitura = false;
        if (const std::error_code erro = sistema::copiarTemporarioParaSaidaPadrao(temporario_.get(), inicio, naLeitura)) {
            if (naLeitura) throw JsonIncompleto(falhaTemporario("ler", erro));
            saida.setstate(std::ios::badbit);
        }
        return;
    }
    std::FILE* f = temporario_.get();
    if (std::fflush(f) != 0 || std::fseek(f, static_cast<long>(inicio), SEEK_SET) != 0)
        throw JsonIncompleto(falhaTemporario("ler", erroDoC()));
    std::string bloco(kTamanhoBloco, '\0');
    while (const std::size_t lidos = std::fread(bloco.data(), 1, bloco.size(), f))
        saida.write(bloco.data(), static_cast<std::streamsize>(lidos));
    if (std::ferror(f)) throw JsonIncompleto(falhaTemporario("ler", erroDoC()));
}

}  // namespace orbe
