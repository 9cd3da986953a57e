#include "sheet/exportacao.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "comum/motivo_xlsxwriter.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

namespace {

struct LiberarPasta {
    void operator()(lxw_workbook* pasta) const { lxw_workbook_free(pasta); }
};

[[noreturn]] void falhar(const std::filesystem::path& destino, const std::string& motivo) {
    throw Erro("Não foi possível gravar o arquivo \"" + sistema::caminhoParaMensagem(destino) + "\": " + motivo + ".");
}

// Grava as células (já em ordem de linha e coluna) em `arquivo`.
void gravarPasta(const std::filesystem::path& arquivo, const std::filesystem::path& destino,
                 const std::vector<const std::string*>& textos, const std::vector<std::pair<int, int>>& posicoes) {
    std::string pastaTemporaria = destino.parent_path().empty() ? "." : sistema::utf8DoCaminho(destino.parent_path());
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;  // a grade pode ter muitas linhas
    opcoes.tmpdir = pastaTemporaria.data();
    std::unique_ptr<lxw_workbook, LiberarPasta> pasta(workbook_new_opt(sistema::utf8DoCaminho(arquivo).c_str(), &opcoes));
    if (!pasta) falhar(destino, "não foi possível criar a pasta de trabalho");
    lxw_worksheet* planilha = workbook_add_worksheet(pasta.get(), "Relatorio");
    if (!planilha) falhar(destino, "não foi possível criar a planilha");
    for (std::size_t i = 0; i < textos.size(); ++i) {
        std::string utf8 = utf8DeWin1252(*textos[i]);
        lxw_error resultado =
            worksheet_write_string(planilha, static_cast<lxw_row_t>(posicoes[i].first - 1),
                                   static_cast<lxw_col_t>(posicoes[i].second - 1), utf8.c_str(), nullptr);
        if (resultado != LXW_NO_ERROR)
            falhar(destino, "célula " + referenciaCelula(posicoes[i].first, posicoes[i].second) + ": " +
                                motivoDaBiblioteca(resultado));
    }
    lxw_error resultado = workbook_close(pasta.release());  // fecha e libera
    if (resultado != LXW_NO_ERROR) falhar(destino, motivoDaBiblioteca(resultado));
}

}  // namespace

void PastaExportacao::escrever(int linha, int coluna, std::string_view textoWin1252) {
    if (linha < 1 || coluna < 1 || linha > kMaiorLinha || coluna > kMaiorColuna)
        throw Erro("A célula (" + std::to_string(linha) + ", " + std::to_string(coluna) +
                   ") está fora da planilha Relatorio.");
    celulas_.push_back(Celula{linha, coluna, std::string(textoWin1252)});
}

void PastaExportacao::salvar(const std::filesystem::path& destino) const {
    // Em ordem de linha e coluna (o modo de memória constante exige); a última escrita
    // numa célula é a que vale.
    std::vector<std::size_t> ordem(celulas_.size());
    for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(celulas_[a].linha, celulas_[a].coluna) < std::pair(celulas_[b].linha, celulas_[b].coluna);
    });
    std::vector<const std::string*> textos;
    std::vector<std::pair<int, int>> posicoes;
    for (std::size_t k = 0; k < ordem.size(); ++k) {
        const Celula& c = celulas_[ordem[k]];
        bool sobrescrita = k + 1 < ordem.size() && celulas_[ordem[k + 1]].linha == c.linha &&
                           celulas_[ordem[k + 1]].coluna == c.coluna;
        if (sobrescrita || c.texto.empty()) continue;
        textos.push_back(&c.texto);
        posicoes.emplace_back(c.linha, c.coluna);
    }
    // A biblioteca grava pelo nome: no temporário da gravação, que só então vai para o destino.
    GravacaoAtomica gravacao(destino, GravacaoAtomica::Opcoes{true});
    gravarPasta(gravacao.caminhoTemporario(), destino, textos, posicoes);
    gravacao.concluir();
}

void salvarEAbrir(const PastaExportacao& pasta, const std::filesystem::path& destino, const AbridorArquivo& abrir) {
    pasta.salvar(destino);
    if (abrir) abrir(destino);
}

}  // namespace orbe::planilha
