#include "cli/janela_terminal.h"

#include <utility>

#include "base/codigo_pagina.h"
#include "base/sistema.h"

namespace orbe {

JanelaTerminal::JanelaTerminal(Opcoes opcoes, std::ostream& erros)
    : opcoes_(std::move(opcoes)), erros_(erros) {}

void JanelaTerminal::escrever(const char* tipo, const std::string& textoUtf8) {
    // Uma linha por caixa: quebras dentro da mensagem viram brancos.
    std::string linha = textoUtf8;
    for (char& c : linha)
        if (c == '\r' || c == '\n') c = ' ';
    erros_ << tipo << ": " << linha << '\n' << std::flush;
}

void JanelaTerminal::mensagemInformacao(const std::string& texto) {
    escrever("informação", utf8DeWin1252(texto));
}

bool JanelaTerminal::mensagemConfirmacao(const std::string& texto) {
    escrever("confirmação", utf8DeWin1252(texto) +
                                (opcoes_.sobrescrever ? " [OK: --sobrescrever]" : " [Cancelar]"));
    return opcoes_.sobrescrever;
}

void JanelaTerminal::mensagemSimples(const std::string& texto) { escrever("mensagem", utf8DeWin1252(texto)); }

void JanelaTerminal::mensagemSimplesUtf8(const std::string& textoUtf8) { escrever("mensagem", textoUtf8); }

void JanelaTerminal::mensagemErro(const std::string& mensagemUtf8) { escrever("erro", mensagemUtf8); }

void JanelaTerminal::abrirArquivo(const std::filesystem::path& caminho) {
    relatorio_ = caminho;
    if (opcoes_.abrir) sistema::abrirComProgramaDoAmbiente(caminho);
}

}  // namespace orbe
