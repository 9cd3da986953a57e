#include "base/arquivo_texto.h"

#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "base/texto_util.h"

namespace orbe {

namespace {

constexpr std::size_t kMarcaMaior = 3;  // a marca UTF-8; as de UTF-16 têm dois bytes

// Texto windows-1252 já decodificado, separado em linhas.
std::vector<std::string> separarLinhas(std::string_view texto) {
    std::vector<std::string> linhas;
    const SeparadorCru::AoLer guardar = [&linhas](std::string_view l, std::uint64_t) { linhas.emplace_back(l); };
    SeparadorCru separador(Codificacao::Win1252, 0, guardar);
    separador.acrescentar(texto);
    separador.terminar();
    return linhas;
}

void acrescentarUtf16(std::string& saida, std::u16string_view unidades, bool bigEndian) {
    for (char16_t u : unidades) {
        const auto alto = static_cast<char>(u >> 8);
        const auto baixo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            saida += alto;
            saida += baixo;
        } else {
            saida += baixo;
            saida += alto;
        }
    }
}

// UTF-8 para UTF-16; a entrada vem de utf8DeWin1252, portanto válida e no plano básico.
std::u16string utf16DeUtf8Valido(std::string_view utf8) {
    std::u16string saida;
    saida.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            saida += static_cast<char16_t>(b0);
            i += 1;
        } else if (b0 < 0xE0) {
            saida += static_cast<char16_t>(((b0 & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        } else {
            saida += static_cast<char16_t>(((b0 & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) |
                                           (utf8[i + 2] & 0x3F));
            i += 3;
        }
    }
    return saida;
}

// O texto inteiro em windows-1252, pela marca do começo.
struct TextoDecodificado {
    std::string texto;
    Codificacao codificacao = Codificacao::Win1252;
};

TextoDecodificado decodificarTexto(std::string bytes) {
    TextoDecodificado r;
    const MarcaTexto marca = marcaDoInicio(bytes);
    r.codificacao = marca.codificacao;
    if (marca.codificacao == Codificacao::Win1252) {
        r.texto = std::move(bytes);  // windows-1252: os próprios bytes, sem cópia
    } else {
        decodificarLinha(marca.codificacao, std::string_view(bytes).substr(marca.tamanho), r.texto);
    }
    return r;
}

}  // namespace

ArquivoTexto decodificarLinhas(std::string_view bytes) {
    TextoDecodificado t = decodificarTexto(std::string(bytes));
    return {separarLinhas(t.texto), t.codificacao};
}

ArquivoTexto lerArquivoTexto(const std::filesystem::path& caminho, std::uint64_t limite) {
    TextoDecodificado t = decodificarTexto(lerArquivoInteiro(caminho, limite));
    return {separarLinhas(t.texto), t.codificacao};
}

std::string_view marcaDe(Codificacao codificacao) {
    switch (codificacao) {
        case Codificacao::Win1252: break;
        case Codificacao::Utf8ComMarca: return "\xEF\xBB\xBF";
        case Codificacao::Utf16LE: return "\xFF\xFE";
        case Codificacao::Utf16BE: return "\xFE\xFF";
    }
    return {};
}

std::string_view codificarTrecho(std::string_view win1252, Codificacao codificacao, std::string& saida) {
    switch (codificacao) {
        case Codificacao::Win1252: return win1252;
        case Codificacao::Utf8ComMarca: saida = utf8DeWin1252(win1252); return saida;
        case Codificacao::Utf16LE:
        case Codificacao::Utf16BE:
            saida.clear();
            acrescentarUtf16(saida, utf16DeUtf8Valido(utf8DeWin1252(win1252)), codificacao == Codificacao::Utf16BE);
            return saida;
    }
    return win1252;
}

namespace {

// Entrega as linhas codificadas em trechos de cerca de 64 KiB: o arquivo inteiro nunca
// fica na memória ao lado das linhas.
void produzirLinhas(const std::vector<std::string>& linhas, Codificacao codificacao,
                    const sistema::EscreverParte& escrever) {
    constexpr std::size_t kTrecho = 64 * 1024;
    escrever(marcaDe(codificacao));
    std::string trecho, convertido;
    for (const auto& l : linhas) {
        trecho += l;
        trecho += "\r\n";
        if (trecho.size() >= kTrecho) {
            escrever(codificarTrecho(trecho, codificacao, convertido));
            trecho.clear();
        }
    }
    if (!trecho.empty()) escrever(codificarTrecho(trecho, codificacao, convertido));
}

}  // namespace

std::string codificarLinhas(const std::vector<std::string>& linhas, Codificacao codificacao) {
    std::string bytes;
    produzirLinhas(linhas, codificacao, [&bytes](std::string_view parte) { bytes += parte; });
    return bytes;
}

void gravarArquivoTexto(const std::filesystem::path& caminho, const std::vector<std::string>& linhas,
                        Codificacao codificacao) {
    gravarArquivoAtomico(caminho, [&](const sistema::EscreverParte& escrever) {
        produzirLinhas(linhas, codificacao, escrever);
    });
}

void gravarArquivoAtomico(const std::filesystem::path& caminho, std::string_view bytes, sistema::Sonda* sonda) {
    gravarArquivoAtomico(caminho, [bytes](const sistema::EscreverParte& escrever) { escrever(bytes); }, sonda);
}

void gravarArquivoAtomico(const std::filesystem::path& caminho,
                          const std::function<void(const sistema::EscreverParte&)>& produzir, sistema::Sonda* sonda) {
    GravacaoAtomica gravacao(caminho, {.sonda = sonda});
    produzir([&gravacao](std::string_view parte) { gravacao.escrever(parte); });
    gravacao.concluir();
}

Codificacao paraCadaLinha(const std::filesystem::path& caminho,
                          const std::function<void(std::string_view linha)>& aoLer, std::uint64_t limite) {
    Codificacao codificacao = Codificacao::Win1252;
    std::string decodificada;
    const SeparadorCru::AoLer porLinha = [&](std::string_view crua, std::uint64_t) {
        aoLer(decodificarLinha(codificacao, crua, decodificada));
    };
    std::optional<SeparadorCru> separador;
    std::string inicio;  // os primeiros bytes, até saber se há marca
    auto comecar = [&](std::string_view bytes) {
        const MarcaTexto marca = marcaDoInicio(bytes);
        codificacao = marca.codificacao;
        separador.emplace(codificacao, 0, porLinha);
        separador->acrescentar(bytes.substr(marca.tamanho));
    };
    const auto erro = sistema::lerEmPedacos(
        caminho,
        [&](std::string_view pedaco) {
            if (separador) return separador->acrescentar(pedaco);
            if (inicio.empty() && pedaco.size() >= kMarcaMaior) return comecar(pedaco);
            inicio += pedaco;
            if (inicio.size() >= kMarcaMaior) comecar(inicio);
        },
        limite);
    if (erro) falharLeitura(caminho, erro, limite);
    if (!separador) comecar(inicio);
    separador->terminar();
    return codificacao;
}

std::string lerArquivoInteiro(const std::filesystem::path& caminho, std::uint64_t limite) {
    std::string conteudo;
    if (const auto erro = sistema::lerConteudo(caminho, conteudo, limite)) falharLeitura(caminho, erro, limite);
    return conteudo;
}

}  // namespace orbe
