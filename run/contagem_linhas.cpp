#include "run/contagem_linhas.h"

#include "base/codigo_pagina.h"
#include "base/short_string.h"
#include "base/texto_util.h"

namespace orbe {

namespace {
constexpr int kMaximoProgresso = 1000;
constexpr int kColunasExaminadas = 34;
}  // namespace

ContagemLinhas::ContagemLinhas(planilha::PastaTrabalho& pasta, JanelaValidacao& janela)
    : pasta_(pasta), janela_(janela) {
    static const std::string rotulo = win1252DeUtf8("Leitura da Planilha:");
    janela_.progressoMaximo(kMaximoProgresso);
    janela_.rotuloProgresso(rotulo);
    janela_.processarEventos();
}

bool ContagemLinhas::proxima() {
    const int linha = linha_ + 1;
    janela_.definirProgressoPosicao(janela_.progressoPosicao() + 1);
    ShortString juntas;  // guarda só os primeiros 255 caracteres, a cada passo
    for (int coluna = 1; coluna <= kColunasExaminadas; ++coluna) juntas += pasta_.texto(linha, coluna);
    if (aparar(juntas.view()).empty()) return false;
    linha_ = linha;
    return true;
}

void ContagemLinhas::concluirLinha() {
    if (linha_ % JanelaValidacao::kLinhasPorAndamento == 0) {
        janela_.andamento(JanelaValidacao::Fase::Leitura, linha_);
        conferirCancelamento(janela_);
    }
    if (linha_ + 1 == kMaximoProgresso) janela_.definirProgressoPosicao(0);
}

int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela) {
    ContagemLinhas contagem(pasta, janela);
    while (contagem.proxima()) contagem.concluirLinha();
    return contagem.linha();
}

}  // namespace orbe
