#include "base/linhas_texto.h"

#include <algorithm>
#include <memory>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/falhas_sistema.h"
#include "base/texto_util.h"

namespace orbe {

namespace {

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kMarcaUtf16LE = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16BE = "\xFE\xFF";
constexpr std::size_t kTrecho = 64 * 1024;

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

std::string textoTamanho(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::size_t larguraDe(Codificacao codificacao) {
    return codificacao == Codificacao::Utf16LE || codificacao == Codificacao::Utf16BE ? 2 : 1;
}

}  // namespace

void falharLeitura(const std::filesystem::path& caminho, std::error_code erro, std::uint64_t limite) {
    if (erro != std::errc::file_too_large || limite == sistema::kSemLimite)
        throw Erro(sistema::mensagemFalhaLeitura(caminho, erro));
    throw Erro(concatenar({"Não foi possível ler o arquivo \"", sistema::caminhoParaMensagem(caminho), "\": passa de ",
                           textoTamanho(limite), ", o maior tamanho aceito para este arquivo."}));
}

MarcaTexto marcaDoInicio(std::string_view inicio) {
    if (inicio.starts_with(kMarcaUtf8)) return {Codificacao::Utf8ComMarca, kMarcaUtf8.size()};
    if (inicio.starts_with(kMarcaUtf16LE)) return {Codificacao::Utf16LE, kMarcaUtf16LE.size()};
    if (inicio.starts_with(kMarcaUtf16BE)) return {Codificacao::Utf16BE, kMarcaUtf16BE.size()};
    return {};
}

std::string_view decodificarLinha(Codificacao codificacao, std::string_view crua, std::string& saida) {
    switch (codificacao) {
        case Codificacao::Win1252: return crua;
        case Codificacao::Utf8ComMarca: saida = win1252DeUtf8(crua); return saida;
        case Codificacao::Utf16LE:
        case Codificacao::Utf16BE:
            saida = win1252DeUtf16(unidadesUtf16(crua, codificacao == Codificacao::Utf16BE));
            return saida;
    }
    return crua;
}

// ---- SeparadorCru ----

SeparadorCru::SeparadorCru(Codificacao codificacao, std::uint64_t inicio, const AoLer& aoLer)
    : aoLer_(aoLer),
      largura_(larguraDe(codificacao)),
      bigEndian_(codificacao == Codificacao::Utf16BE),
      posicao_(inicio),
      inicioLinha_(inicio) {}

bool SeparadorCru::unidadeCr(const char* p) const {
    if (largura_ == 1) return *p == '\r';
    return bigEndian_ ? p[0] == '\0' && p[1] == '\r' : p[0] == '\r' && p[1] == '\0';
}

bool SeparadorCru::unidadeLf(const char* p) const {
    if (largura_ == 1) return *p == '\n';
    return bigEndian_ ? p[0] == '\0' && p[1] == '\n' : p[0] == '\n' && p[1] == '\0';
}

void SeparadorCru::acrescentar(std::string_view pedaco) {
    if (largura_ == 2) {
        // Uma unidade partida entre dois pedaços vai inteira, numa cópia de dois bytes.
        if (!sobra_.empty() && !pedaco.empty()) {
            const char unidade[2] = {sobra_[0], pedaco[0]};
            sobra_.clear();
            acrescentarUnidades(std::string_view(unidade, 2));
            pedaco.remove_prefix(1);
        }
        if (pedaco.size() % 2 != 0) {
            sobra_.assign(1, pedaco.back());
            pedaco.remove_suffix(1);
        }
    }
    acrescentarUnidades(pedaco);
}

void SeparadorCru::acrescentarUnidades(std::string_view u) {
    const std::size_t n = u.size();
    const std::size_t w = largura_;
    std::size_t i = 0;
    if (crAntes_ && n > 0) {
        crAntes_ = false;
        if (unidadeLf(u.data())) {
            i = w;
            inicioLinha_ = posicao_ + w;
        }
    }
    while (i < n) {
        std::size_t fim = i;
        if (w == 1) {
            while (fim < n && u[fim] != '\r' && u[fim] != '\n') ++fim;
        } else {
            while (fim < n && !unidadeCr(u.data() + fim) && !unidadeLf(u.data() + fim)) fim += w;
        }
        if (fim == n) {
            linha_.append(u.substr(i));
            break;
        }
        entregar(u.substr(i, fim - i));
        std::size_t proximo = fim + w;
        if (unidadeCr(u.data() + fim)) {
            if (proximo == n) crAntes_ = true;
            else if (unidadeLf(u.data() + proximo)) proximo += w;
        }
        inicioLinha_ = posicao_ + proximo;
        i = proximo;
    }
    posicao_ += n;
}

void SeparadorCru::entregar(std::string_view fimDaLinha) {
    if (linha_.empty()) return aoLer_(fimDaLinha, inicioLinha_);
    linha_.append(fimDaLinha);
    aoLer_(linha_, inicioLinha_);
    linha_.clear();
}

void SeparadorCru::terminar() {
    // Um byte solto no fim (UTF-16) é parte da última linha.
    linha_ += sobra_;
    sobra_.clear();
    if (!linha_.empty()) aoLer_(linha_, inicioLinha_);
    linha_.clear();
}

// ---- LinhasIndexadas ----

LinhasIndexadas::LinhasIndexadas(const std::filesystem::path& caminho,
                                 const std::function<void(std::string_view linha)>& aoLer)
    : caminho_(caminho), arquivo_(caminho, erroAbertura_) {
    if (erroAbertura_) falharLeitura(caminho_, erroAbertura_);
    std::error_code erro = arquivo_.identidade(identidade_);
    if (erro) falharLeitura(caminho_, erro);
    std::unique_ptr<char[]> bloco(new char[kTrecho]);
    std::size_t lidos = arquivo_.lerEm(0, bloco.get(), kTrecho, erro);
    const MarcaTexto marca = marcaDoInicio(std::string_view(bloco.get(), lidos));
    codificacao_ = marca.codificacao;
    largura_ = larguraDe(codificacao_);
    std::string decodificada;
    const SeparadorCru::AoLer porLinha = [&](std::string_view crua, std::uint64_t inicio) {
        if (quantidade_ % kPasso == 0) marcas_.push_back(inicio);
        ++quantidade_;
        aoLer(decodificarLinha(codificacao_, crua, decodificada));
    };
    SeparadorCru separador(codificacao_, marca.tamanho, porLinha);
    separador.acrescentar(std::string_view(bloco.get() + std::min(marca.tamanho, lidos), lidos - std::min(marca.tamanho, lidos)));
    std::uint64_t posicao = lidos;
    while (lidos == kTrecho && !erro) {
        lidos = arquivo_.lerEm(posicao, bloco.get(), kTrecho, erro);
        separador.acrescentar(std::string_view(bloco.get(), lidos));
        posicao += lidos;
    }
    if (erro) falharLeitura(caminho_, erro);
    separador.terminar();
    fim_ = posicao;
}

bool LinhasIndexadas::mudou() const {
    if (mudancaVista()) return true;
    sistema::Identidade agora;
    // Sem poder conferir, também não se pode confiar nas posições.
    if (arquivo_.identidade(agora) || !(agora == identidade_)) mudancaVista_.store(true, std::memory_order_relaxed);
    return mudancaVista();
}

std::string_view LinhasIndexadas::trecho(Leitura& leitura, std::uint64_t posicao, std::size_t minimo) const {
    const std::uint64_t fimTrecho = leitura.inicioTrecho_ + leitura.trecho_.size();
    if (posicao >= leitura.inicioTrecho_ && posicao <= fimTrecho &&
        (posicao + minimo <= fimTrecho || fimTrecho >= fim_))
        return std::string_view(leitura.trecho_).substr(static_cast<std::size_t>(posicao - leitura.inicioTrecho_));
    if (posicao >= fim_ || mudou()) return {};
    const std::size_t aLer = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(minimo, kTrecho), fim_ - posicao));
    leitura.trecho_.resize(aLer);
    std::error_code erro;  // um arquivo que encolheu ou não se lê mais dá menos bytes: linhas vazias
    leitura.trecho_.resize(arquivo_.lerEm(posicao, leitura.trecho_.data(), aLer, erro));
    leitura.inicioTrecho_ = posicao;
    return leitura.trecho_;
}

std::uint64_t LinhasIndexadas::fimDaLinha(Leitura& leitura, std::uint64_t inicio, std::uint64_t& proxima) const {
    const std::size_t w = largura_;
    const char cr[2] = {codificacao_ == Codificacao::Utf16BE ? '\0' : '\r', codificacao_ == Codificacao::Utf16BE ? '\r' : '\0'};
    const char lf[2] = {codificacao_ == Codificacao::Utf16BE ? '\0' : '\n', codificacao_ == Codificacao::Utf16BE ? '\n' : '\0'};
    auto eCr = [&](const char* p) { return w == 1 ? *p == '\r' : p[0] == cr[0] && p[1] == cr[1]; };
    auto eLf = [&](const char* p) { return w == 1 ? *p == '\n' : p[0] == lf[0] && p[1] == lf[1]; };
    for (std::uint64_t posicao = inicio;;) {
        const std::string_view v = trecho(leitura, posicao, w);
        if (v.size() < w) {
            // Fim do arquivo: um byte solto de UTF-16 é parte da linha.
            proxima = posicao + v.size();
            return proxima;
        }
        const std::size_t n = v.size() - v.size() % w;
        std::size_t j = 0;
        if (w == 1) {
            while (j < n && v[j] != '\r' && v[j] != '\n') ++j;
        } else {
            while (j < n && !eCr(v.data() + j) && !eLf(v.data() + j)) j += w;
        }
        if (j < n) {
            const std::uint64_t fim = posicao + j;
            const bool comCr = eCr(v.data() + j);
            proxima = fim + w;
            if (comCr) {
                const std::string_view depois = trecho(leitura, proxima, w);
                if (depois.size() >= w && eLf(depois.data())) proxima += w;
            }
            return fim;
        }
        posicao += n;
    }
}

void LinhasIndexadas::linha(std::size_t i, Leitura& leitura, std::string& saida) const {
    saida.clear();
    if (i >= quantidade_) return;
    const std::size_t marca = i / kPasso;
    std::size_t k = marca * kPasso;
    std::uint64_t inicio = marcas_[marca];
    // Linhas seguidas continuam de onde a anterior parou, sem voltar à marca.
    if (leitura.proxima_ <= i && leitura.proxima_ >= k) {
        k = leitura.proxima_;
        inicio = leitura.inicioProxima_;
    }
    std::uint64_t proxima = 0;
    std::uint64_t fim = fimDaLinha(leitura, inicio, proxima);
    for (; k < i; ++k) {
        inicio = proxima;
        fim = fimDaLinha(leitura, inicio, proxima);
    }
    leitura.proxima_ = i + 1;
    leitura.inicioProxima_ = proxima;
    const std::size_t tamanho = static_cast<std::size_t>(fim - inicio);
    const std::string_view crua = trecho(leitura, inicio, tamanho).substr(0, tamanho);
    if (codificacao_ == Codificacao::Win1252) saida.assign(crua);
    else decodificarLinha(codificacao_, crua, saida);
}

}  // namespace orbe
