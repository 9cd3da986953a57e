#include "xls/xls_pasta.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "comum/csv_escrita.h"
#include "comum/pasta_ilegivel.h"
#include "xls/xls_biff.h"

namespace orbe::planilha {

namespace {

// Os registros são lidos por conta própria (e não pela freexl), que arquivos quebrados
// a derrubavam. O formato é pequeno: a primeira planilha fica inteira na memória.
class PastaXls final : public PastaTrabalho {
public:
    PastaXls(const std::filesystem::path& caminho, const ArquivoComposto& composto, ModoTexto modo)
        : caminho_(caminho), biff_(caminho, fluxoDaPasta(caminho, composto), modo) {
        if (biff_.quantidadePlanilhas() > 0) primeira_ = biff_.lerPlanilha(0);
    }

    int quantidadePlanilhas() const override { return biff_.quantidadePlanilhas(); }

    std::string nomePlanilhaUtf8(int indice) const override {
        conferirIndice(indice);
        return biff_.nomePlanilhaUtf8(indice - 1);
    }

    std::string nomePlanilha(int indice) const override {
        conferirIndice(indice);
        return biff_.nomePlanilha(indice - 1);
    }

    ValorCelula valor(int linha, int coluna) override {
        std::size_t i = indice(linha, coluna);
        return i < primeira_.size() ? primeira_[i].valor : ValorCelula{};
    }

    // Os textos convertidos ficam por linha (a atual e a 1): a vista vale enquanto se lê a
    // linha, sem dobrar a memória da planilha.
    std::string_view texto(int linha, int coluna) override {
        std::size_t i = indice(linha, coluna);
        if (i >= primeira_.size()) return {};
        if (linha != 1 && linha != linhaTextos_) {
            textosLinha_.clear();
            linhaTextos_ = linha;
        }
        auto& textos = linha == 1 ? textosCabecalho_ : textosLinha_;
        auto [posicao, nova] = textos.try_emplace(coluna);
        if (nova) posicao->second = paraTexto(primeira_[i].valor);
        return posicao->second;
    }

    void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) override {
        conferirIndice(indicePlanilha);
        EscritorCsv escritor(destino, sonda());
        auto gravar = [&](const std::vector<CelulaXls>& celulas) {
            for (const auto& c : celulas) escritor.celula(c.linha, c.coluna, paraTexto(c.valor));
        };
        if (indicePlanilha == 1) gravar(primeira_);
        else gravar(biff_.lerPlanilha(indicePlanilha - 1));
        escritor.concluir();
    }

private:
    // Posição da célula em primeira_, ou primeira_.size() se ela não tiver valor.
    std::size_t indice(int linha, int coluna) const {
        if (linha < 1 || coluna < 1 || linha > kMaiorLinha || coluna > kMaiorColuna)
            throw Erro("Não foi possível ler a célula " + referenciaCelula(linha, coluna) + " da planilha " +
                       utf8DeWin1252(quantidadePlanilhas() > 0 ? biff_.nomePlanilha(0) : std::string{}) +
                       " da pasta de trabalho " + sistema::utf8DoCaminho(caminho_) + ": referência fora da planilha.");
        auto achada = std::lower_bound(primeira_.begin(), primeira_.end(), std::pair(linha, coluna),
                                       [](const CelulaXls& c, const std::pair<int, int>& p) {
                                           return std::pair(c.linha, c.coluna) < p;
                                       });
        if (achada == primeira_.end() || achada->linha != linha || achada->coluna != coluna) return primeira_.size();
        return static_cast<std::size_t>(achada - primeira_.begin());
    }

    // "Workbook" do Excel 97 em diante; "Book" do Excel 5.0/95. Um arquivo que traz os dois
    // (gravado para as duas versões) é lido pelo mais novo.
    static std::string fluxoDaPasta(const std::filesystem::path& caminho, const ArquivoComposto& composto) {
        if (composto.contemFluxo("Workbook")) return composto.lerFluxo("Workbook");
        if (composto.contemFluxo("Book")) return composto.lerFluxo("Book");
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo não contém uma pasta de trabalho"));
    }

    void conferirIndice(int indice) const {
        if (indice < 1 || indice > quantidadePlanilhas())
            throw Erro("A pasta de trabalho " + sistema::utf8DoCaminho(caminho_) + " não tem a planilha " + std::to_string(indice) +
                       ".");
    }

    std::filesystem::path caminho_;
    PastaBiff biff_;
    std::vector<CelulaXls> primeira_;
    std::map<int, std::string> textosCabecalho_;  // coluna -> texto da linha 1
    std::map<int, std::string> textosLinha_;      // coluna -> texto da linha linhaTextos_
    int linhaTextos_ = 0;
};

}  // namespace

std::unique_ptr<PastaTrabalho> abrirXls(const std::filesystem::path& caminho, const ArquivoComposto& composto,
                                        ModoTexto modo) {
    return std::make_unique<PastaXls>(caminho, composto, modo);
}

}  // namespace orbe::planilha
