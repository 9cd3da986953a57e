#include "run/contagem_linhas.h"

#include "base/codigo_pagina.h"

namespace orbe {

namespace {
constexpr int kMaximoProgresso = 1000;
}  // namespace

ContagemLinhas::ContagemLinhas(JanelaValidacao& janela) : janela_(janela) {
    static const std::string rotulo = win1252DeUtf8("Leitura da Planilha:");
    janela_.progressoMaximo(kMaximoProgresso);
    janela_.rotuloProgresso(rotulo);
    janela_.processarEventos();
}

void ContagemLinhas::examinar() { janela_.definirProgressoPosicao(janela_.progressoPosicao() + 1); }

void ContagemLinhas::contar() {
    ++linha_;
    if (linha_ % JanelaValidacao::kLinhasPorAndamento == 0) {
        janela_.andamento(JanelaValidacao::Fase::Leitura, linha_);
        conferirCancelamento(janela_);
    }
    if (linha_ + 1 == kMaximoProgresso) janela_.definirProgressoPosicao(0);
}

int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela) {
    ContagemLinhas contagem(janela);
    for (;;) {
        contagem.examinar();
        const int linha = contagem.linha() + 1;
        if (linhaVaziaNaContagem([&](int coluna) { return pasta.texto(linha, coluna); })) break;
        contagem.contar();
    }
    return contagem.linha();
}

}  // namespace orbe
