#include "base/arquivo_texto.h"

#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "base/texto_util.h"

namespace orbe {

namespace {

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kMarcaUtf16LE = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16BE = "\xFE\xFF";

std::u16string unidadesUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string unidades;
    unidades.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        unidades += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    // Um byte solto no fim não forma caractere: vira "?" como qualquer unidade inválida.
    if (i < bytes.size()) unidades += char16_t{0xDC00};
    return unidades;
}

// Separa as linhas de pedaços sucessivos: uma linha (ou um CR LF) pode vir partida entre dois.
class SeparadorLinhas {
public:
    explicit SeparadorLinhas(const std::function<void(std::string_view)>& aoLer) : aoLer_(aoLer) {}

    void acrescentar(std::string_view pedaco) {
        std::size_t i = 0;
        if (crAntes_ && !pedaco.empty() && pedaco[0] == '\n') i = 1;
        crAntes_ = false;
        while (i < pedaco.size()) {
            std::size_t fim = i;
            while (fim < pedaco.size() && pedaco[fim] != '\r' && pedaco[fim] != '\n') ++fim;
            if (fim == pedaco.size()) {
                linha_.append(pedaco.substr(i));
                return;
            }
            entregar(pedaco.substr(i, fim - i));
            if (pedaco[fim] == '\r') {
                if (fim + 1 == pedaco.size()) crAntes_ = true;
                else if (pedaco[fim + 1] == '\n') ++fim;
            }
            i = fim + 1;
        }
    }

    void terminar() {
        if (!linha_.empty()) aoLer_(linha_);
        linha_.clear();
    }

private:
    void entregar(std::string_view fimDaLinha) {
        if (linha_.empty()) return aoLer_(fimDaLinha);
        linha_.append(fimDaLinha);
        aoLer_(linha_);
        linha_.clear();
    }

    const std::function<void(std::string_view)>& aoLer_;
    std::string linha_;  // começo de uma linha partida entre pedaços
    bool crAntes_ = false;
};

// Texto windows-1252 já decodificado, separado em linhas.
std::vector<std::string> separarLinhas(std::string_view texto) {
    std::vector<std::string> linhas;
    const std::function<void(std::string_view)> guardar = [&linhas](std::string_view l) { linhas.emplace_back(l); };
    SeparadorLinhas separador(guardar);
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
    if (bytes.starts_with(kMarcaUtf8)) {
        r.codificacao = Codificacao::Utf8ComMarca;
        r.texto = win1252DeUtf8(std::string_view(bytes).substr(kMarcaUtf8.size()));
    } else if (bytes.starts_with(kMarcaUtf16LE)) {
        r.codificacao = Codificacao::Utf16LE;
        r.texto = win1252DeUtf16(unidadesUtf16(std::string_view(bytes).substr(2), false));
    } else if (bytes.starts_with(kMarcaUtf16BE)) {
        r.codificacao = Codificacao::Utf16BE;
        r.texto = win1252DeUtf16(unidadesUtf16(std::string_view(bytes).substr(2), true));
    } else {
        r.texto = std::move(bytes);  // windows-1252: os próprios bytes, sem cópia
    }
    return r;
}

[[noreturn]] void falharLeitura(const std::filesystem::path& caminho, std::error_code erro) {
    throw Erro(sistema::mensagemFalhaLeitura(caminho, erro));
}

}  // namespace

ArquivoTexto decodificarLinhas(std::string_view bytes) {
    TextoDecodificado t = decodificarTexto(std::string(bytes));
    return {separarLinhas(t.texto), t.codificacao};
}

ArquivoTexto lerArquivoTexto(const std::filesystem::path& caminho) {
    TextoDecodificado t = decodificarTexto(lerArquivoInteiro(caminho));
    return {separarLinhas(t.texto), t.codificacao};
}

namespace {

std::string_view marcaDe(Codificacao codificacao) {
    switch (codificacao) {
        case Codificacao::Win1252: break;
        case Codificacao::Utf8ComMarca: return kMarcaUtf8;
        case Codificacao::Utf16LE: return kMarcaUtf16LE;
        case Codificacao::Utf16BE: return kMarcaUtf16BE;
    }
    return {};
}

// Um trecho de linhas inteiras em windows-1252, na codificação do arquivo (sem a marca).
std::string_view codificarTrecho(const std::string& win1252, Codificacao codificacao, std::string& saida) {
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

void gravarArquivoAtomico(const std::filesystem::path& caminho, std::string_view bytes) {
    gravarArquivoAtomico(caminho, [bytes](const sistema::EscreverParte& escrever) { escrever(bytes); });
}

void gravarArquivoAtomico(const std::filesystem::path& caminho,
                          const std::function<void(const sistema::EscreverParte&)>& produzir) {
    GravacaoAtomica gravacao(caminho);
    produzir([&gravacao](std::string_view parte) { gravacao.escrever(parte); });
    gravacao.concluir();
}

Codificacao paraCadaLinha(const std::filesystem::path& caminho,
                          const std::function<void(std::string_view linha)>& aoLer) {
    SeparadorLinhas separador(aoLer);
    bool primeiro = true, comMarca = false;
    std::string inteiro;  // só para os arquivos com marca, decodificados de uma vez
    const auto erro = sistema::lerEmPedacos(caminho, [&](std::string_view pedaco) {
        if (primeiro) {
            primeiro = false;
            comMarca = pedaco.starts_with(kMarcaUtf8) || pedaco.starts_with(kMarcaUtf16LE) ||
                       pedaco.starts_with(kMarcaUtf16BE);
        }
        if (comMarca) inteiro += pedaco;
        else separador.acrescentar(pedaco);
    });
    if (erro) falharLeitura(caminho, erro);
    if (!comMarca) {
        separador.terminar();
        return Codificacao::Win1252;
    }
    const TextoDecodificado texto = decodificarTexto(std::move(inteiro));
    separador.acrescentar(texto.texto);
    separador.terminar();
    return texto.codificacao;
}

std::string lerArquivoInteiro(const std::filesystem::path& caminho) {
    std::string conteudo;
    if (const auto erro = sistema::lerConteudo(caminho, conteudo)) falharLeitura(caminho, erro);
    return conteudo;
}

}  // namespace orbe
