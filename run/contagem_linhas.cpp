#include "run/contagem_linhas.h"

#include "base/codigo_pagina.h"
#include "base/short_string.h"
#include "base/texto_util.h"

namespace orbe {

namespace {
constexpr int kMaximoProgresso = 1000;
constexpr int kColunasExaminadas = 34;
}  // namespace

int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela) {
    return qtdLinhasPlan(pasta, janela, {});
}

int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela,
                  const std::function<void(int linha)>& aoContar) {
    static const std::string rotulo = win1252DeUtf8("Leitura da Planilha:");
    janela.progressoMaximo(kMaximoProgresso);
    janela.rotuloProgresso(rotulo);
    janela.processarEventos();

    int linha = 1;
    for (;;) {
        janela.definirProgressoPosicao(janela.progressoPosicao() + 1);
        ShortString juntas;  // guarda só os primeiros 255 caracteres, a cada passo
        for (int coluna = 1; coluna <= kColunasExaminadas; ++coluna) juntas += pasta.texto(linha, coluna);
        if (aparar(juntas.view()).empty()) return linha - 1;
        if (aoContar) aoContar(linha);
        if (linha % JanelaValidacao::kLinhasPorAndamento == 0) {
            janela.andamento(JanelaValidacao::Fase::Leitura, linha);
            conferirCancelamento(janela);
        }
        ++linha;
        if (linha == kMaximoProgresso) janela.definirProgressoPosicao(0);
    }
}

}  // namespace orbe
