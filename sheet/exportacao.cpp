#include "sheet/exportacao.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "escrita/celulas_xml.h"
#include "escrita/pacote_xlsx.h"
#include "escrita/zip_escrita.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

namespace {

constexpr double kMenorLargura = 6;
constexpr double kMaiorLargura = 80;

// Largura em caracteres do que a célula mostra (o número como o programa o mostra, sem milhar).
std::size_t tamanhoMostrado(const std::string& texto, bool numero, double valor) {
    if (!numero) return texto.size();
    char buffer[32];
    return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, valor).ptr - buffer);
}

}  // namespace

void PastaExportacao::guardar(Celula celula) {
    if (celula.linha < 1 || celula.coluna < 1 || celula.linha > kMaiorLinha || celula.coluna > kMaiorColuna)
        throw Erro("A célula (" + std::to_string(celula.linha) + ", " + std::to_string(celula.coluna) +
                   ") está fora da planilha " + kNomePlanilha + ".");
    celulas_.push_back(std::move(celula));
}

void PastaExportacao::escrever(int linha, int coluna, std::string_view textoWin1252) {
    guardar(Celula{linha, coluna, std::string(textoWin1252)});
}

void PastaExportacao::escreverNumero(int linha, int coluna, double numero) {
    guardar(Celula{linha, coluna, {}, true, numero});
}

void PastaExportacao::salvar(const std::filesystem::path& destino) const {
    // Em ordem de linha e coluna; a última escrita numa célula é a que vale.
    std::vector<std::size_t> ordem(celulas_.size());
    for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(celulas_[a].linha, celulas_[a].coluna) < std::pair(celulas_[b].linha, celulas_[b].coluna);
    });
    std::vector<const Celula*> valem;
    std::map<int, std::size_t> larguras;
    LeiauteFolha folha;
    folha.nomeUtf8 = kNomePlanilha;
    folha.filtro = true;
    folha.umaPaginaDeLargura = true;
    for (std::size_t k = 0; k < ordem.size(); ++k) {
        const Celula& c = celulas_[ordem[k]];
        const bool sobrescrita = k + 1 < ordem.size() && celulas_[ordem[k + 1]].linha == c.linha &&
                                 celulas_[ordem[k + 1]].coluna == c.coluna;
        if (sobrescrita || (!c.numero && c.texto.empty())) continue;
        valem.push_back(&c);
        std::size_t& largura = larguras[c.coluna];
        largura = std::max(largura, tamanhoMostrado(c.texto, c.numero, c.valor));
        folha.ultimaLinha = std::max(folha.ultimaLinha, c.linha);
        folha.ultimaColuna = std::max(folha.ultimaColuna, c.coluna);
    }
    for (const auto& [coluna, tamanho] : larguras)
        folha.larguras.emplace_back(coluna, std::clamp(static_cast<double>(tamanho) + 2, kMenorLargura, kMaiorLargura));

    // Pelo descritor do temporário, nunca pelo nome (a pasta pode ser a temporária, de todos).
    GravacaoAtomica gravacao(destino, GravacaoAtomica::Opcoes{true});
    EscritaZip zip([&gravacao](std::string_view bytes) { gravacao.escrever(bytes); });
    CompressaoParte& parte = zip.abrirParte(parteFolha(1));
    std::string& s = parte.texto();
    s += inicioFolha(folha);
    LinhasXml linhas(s, &parte);
    for (const Celula* c : valem) {
        const int estilo = c->linha == 1 ? kEstiloTitulo : kEstiloPadrao;
        if (c->numero) linhas.numero(c->linha, c->coluna, c->valor, estilo);
        else linhas.texto(c->linha, c->coluna, c->texto, estilo);
    }
    linhas.fechar();
    s += fimFolha(folha, {});
    zip.fecharParte();
    for (const auto& [nome, conteudo] : partesFixas({folha})) zip.gravarParte(nome, conteudo);
    zip.concluir();
    gravacao.concluir();
}

void salvarEAbrir(const PastaExportacao& pasta, const std::filesystem::path& destino, const AbridorArquivo& abrir) {
    pasta.salvar(destino);
    if (abrir) abrir(destino);
}

}  // namespace orbe::planilha
