#include "xls/xls_arquivo_composto.h"

#include <algorithm>
#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "comum/pasta_ilegivel.h"
#include "xls/xls_bytes.h"

namespace orbe::planilha {

namespace {

constexpr std::uint32_t kFimCadeia = 0xFFFFFFFE;
constexpr std::uint32_t kSetorLivre = 0xFFFFFFFF;
constexpr std::uint32_t kSemEntrada = 0xFFFFFFFF;
constexpr std::uint32_t kMaiorSetorValido = 0xFFFFFFF9;
constexpr std::uint64_t kTamanhoMaximo = 256ull << 20;
constexpr std::size_t kTamanhoEntrada = 128;

using bytes::u16;
using bytes::u32;

bool mesmoNome(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return minuscula(x) == minuscula(y);
    });
}

}  // namespace

ArquivoComposto::ArquivoComposto(const std::filesystem::path& caminho) : caminho_(caminho) {
    const std::error_code erro = sistema::lerConteudo(caminho_, bytes_, kTamanhoMaximo);
    if (erro == std::errc::file_too_large) falhar("o arquivo é grande demais para o formato");
    if (erro) falhar("não foi possível ler o arquivo");
    if (bytes_.size() < 512 || !std::equal(kAssinaturaComposto.begin(), kAssinaturaComposto.end(),
                                           reinterpret_cast<const unsigned char*>(bytes_.data())))
        falhar("o cabeçalho do arquivo está corrompido");
    auto deslocamentoSetor = u16(bytes_, 0x1E);
    auto deslocamentoMini = u16(bytes_, 0x20);
    if ((deslocamentoSetor != 9 && deslocamentoSetor != 12) || deslocamentoMini != 6)
        falhar("o cabeçalho do arquivo está corrompido");
    tamanhoSetor_ = 1u << deslocamentoSetor;
    tamanhoMini_ = 1u << deslocamentoMini;
    limiteMini_ = u32(bytes_, 0x38);
    lerTabelaSetores();
    lerDiretorio();
}

void ArquivoComposto::falhar(std::string_view motivoUtf8) const {
    throw Erro(mensagemNaoEPastaTrabalho(caminho_, motivoUtf8));
}

std::uint32_t ArquivoComposto::lerU32(std::uint64_t posicao) const {
    if (posicao + 4 > bytes_.size()) falhar("a estrutura do arquivo está corrompida");
    return u32(bytes_, static_cast<std::size_t>(posicao));
}

void ArquivoComposto::lerTabelaSetores() {
    const std::uint64_t setoresNoArquivo = bytes_.size() / tamanhoSetor_;  // o cabeçalho ocupa um
    const std::uint32_t porSetor = tamanhoSetor_ / 4;
    std::vector<std::uint32_t> setoresTabela;
    for (std::uint32_t i = 0; i < 109; ++i) {
        auto s = lerU32(0x4C + 4ull * i);
        if (s <= kMaiorSetorValido) setoresTabela.push_back(s);
    }
    // Cadeia de setores adicionais da tabela; no máximo um passo por setor do arquivo.
    std::uint32_t proximo = lerU32(0x44);
    for (std::uint64_t passos = 0; proximo <= kMaiorSetorValido; ++passos) {
        if (passos > setoresNoArquivo) falhar("a estrutura do arquivo está corrompida");
        std::uint64_t base = (static_cast<std::uint64_t>(proximo) + 1) * tamanhoSetor_;
        for (std::uint32_t i = 0; i + 1 < porSetor; ++i) {
            auto s = lerU32(base + 4ull * i);
            if (s <= kMaiorSetorValido) setoresTabela.push_back(s);
        }
        proximo = lerU32(base + 4ull * (porSetor - 1));
    }
    if (setoresTabela.size() > setoresNoArquivo) falhar("a estrutura do arquivo está corrompida");
    for (auto s : setoresTabela) {
        std::uint64_t base = (static_cast<std::uint64_t>(s) + 1) * tamanhoSetor_;
        if (base + tamanhoSetor_ > bytes_.size()) falhar("o arquivo está truncado");
        for (std::uint32_t i = 0; i < porSetor; ++i) tabela_.push_back(lerU32(base + 4ull * i));
    }
}

std::vector<std::uint32_t> ArquivoComposto::cadeia(std::uint32_t inicio,
                                                   const std::vector<std::uint32_t>& tabela) const {
    std::vector<std::uint32_t> setores;
    for (auto s = inicio; s != kFimCadeia && s != kSetorLivre;) {
        if (s >= tabela.size() || setores.size() >= tabela.size())
            falhar("a estrutura do arquivo está corrompida");
        setores.push_back(s);
        s = tabela[s];
    }
    return setores;
}

std::string ArquivoComposto::lerCadeia(std::uint32_t inicio, std::uint64_t tamanho) const {
    auto setores = cadeia(inicio, tabela_);
    if (tamanho > static_cast<std::uint64_t>(setores.size()) * tamanhoSetor_)
        falhar("a estrutura do arquivo está corrompida");
    std::string saida;
    saida.reserve(static_cast<std::size_t>(tamanho));
    for (auto s : setores) {
        if (saida.size() >= tamanho) break;
        std::uint64_t base = (static_cast<std::uint64_t>(s) + 1) * tamanhoSetor_;
        auto parte = std::min<std::uint64_t>(tamanhoSetor_, tamanho - saida.size());
        if (base + parte > bytes_.size()) falhar("o arquivo está truncado");
        saida.append(bytes_, static_cast<std::size_t>(base), static_cast<std::size_t>(parte));
    }
    return saida;
}

std::string ArquivoComposto::lerCadeiaMini(std::uint32_t inicio, std::uint64_t tamanho) const {
    auto setores = cadeia(inicio, tabelaMini_);
    if (tamanho > static_cast<std::uint64_t>(setores.size()) * tamanhoMini_)
        falhar("a estrutura do arquivo está corrompida");
    std::string saida;
    for (auto s : setores) {
        if (saida.size() >= tamanho) break;
        std::uint64_t base = static_cast<std::uint64_t>(s) * tamanhoMini_;
        auto parte = std::min<std::uint64_t>(tamanhoMini_, tamanho - saida.size());
        if (base + parte > fluxoMini_.size()) falhar("a estrutura do arquivo está corrompida");
        saida.append(fluxoMini_, static_cast<std::size_t>(base), static_cast<std::size_t>(parte));
    }
    return saida;
}

void ArquivoComposto::lerDiretorio() {
    const bool versao4 = u16(bytes_, 0x1A) == 4;
    auto setores = cadeia(lerU32(0x30), tabela_);
    std::string diretorio = lerCadeia(lerU32(0x30), static_cast<std::uint64_t>(setores.size()) * tamanhoSetor_);
    for (std::size_t p = 0; p + kTamanhoEntrada <= diretorio.size(); p += kTamanhoEntrada) {
        Entrada e;
        e.tipo = static_cast<unsigned char>(diretorio[p + 66]);
        std::size_t comprimento = std::min<std::size_t>(u16(diretorio, p + 64), 64);
        for (std::size_t i = 0; i + 1 < comprimento; i += 2) {
            auto c = u16(diretorio, p + i);
            if (c == 0) break;
            acrescentarUtf8(e.nome, c);
        }
        e.esquerda = u32(diretorio, p + 68);
        e.direita = u32(diretorio, p + 72);
        e.filho = u32(diretorio, p + 76);
        e.setorInicial = u32(diretorio, p + 116);
        e.tamanho = u32(diretorio, p + 120);
        if (versao4) e.tamanho |= static_cast<std::uint64_t>(u32(diretorio, p + 124)) << 32;
        entradas_.push_back(std::move(e));
    }
    if (entradas_.empty() || entradas_[0].tipo != 5) falhar("a estrutura do arquivo está corrompida");
    // Os fluxos pequenos moram no fluxo da raiz, indexados pela tabela mini.
    tabelaMini_.clear();
    if (lerU32(0x3C) <= kMaiorSetorValido) {
        auto setoresMini = cadeia(lerU32(0x3C), tabela_);
        std::string bruto = lerCadeia(lerU32(0x3C), static_cast<std::uint64_t>(setoresMini.size()) * tamanhoSetor_);
        for (std::size_t p = 0; p + 4 <= bruto.size(); p += 4) tabelaMini_.push_back(u32(bruto, p));
    }
    if (entradas_[0].setorInicial <= kMaiorSetorValido)
        fluxoMini_ = lerCadeia(entradas_[0].setorInicial, entradas_[0].tamanho);
    // Os filhos da raiz formam uma árvore pelos vizinhos esquerdo e direito.
    std::vector<bool> visitado(entradas_.size(), false);
    std::vector<std::uint32_t> pendentes{entradas_[0].filho};
    while (!pendentes.empty()) {
        auto i = pendentes.back();
        pendentes.pop_back();
        if (i == kSemEntrada) continue;
        if (i >= entradas_.size() || visitado[i]) falhar("a estrutura do arquivo está corrompida");
        visitado[i] = true;
        filhosRaiz_.push_back(i);
        pendentes.push_back(entradas_[i].esquerda);
        pendentes.push_back(entradas_[i].direita);
    }
}

const ArquivoComposto::Entrada* ArquivoComposto::acharNaRaiz(std::string_view nome) const {
    for (auto i : filhosRaiz_)
        if (entradas_[i].tipo == 2 && mesmoNome(entradas_[i].nome, nome)) return &entradas_[i];
    return nullptr;
}

bool ArquivoComposto::contemFluxo(std::string_view nome) const {
    return acharNaRaiz(nome) != nullptr;
}

std::vector<std::string> ArquivoComposto::nomesFluxos() const {
    std::vector<std::string> nomes;
    for (auto i : filhosRaiz_)
        if (entradas_[i].tipo == 2) nomes.push_back(entradas_[i].nome);
    return nomes;
}

std::string ArquivoComposto::lerFluxo(std::string_view nome) const {
    const Entrada* e = acharNaRaiz(nome);
    if (!e) falhar("falta o fluxo " + std::string(nome));
    if (e->tamanho < limiteMini_) return lerCadeiaMini(e->setorInicial, e->tamanho);
    return lerCadeia(e->setorInicial, e->tamanho);
}

}  // namespace orbe::planilha
