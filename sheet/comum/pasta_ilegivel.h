#pragma once
// A mensagem de arquivo que não é uma pasta de trabalho legível. É de quem lê o formato:
// o leitor de zip diz só o motivo (ErroZip), e quem esperava uma pasta de trabalho no
// pacote põe a frase que o usuário vê.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/erro.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// "O arquivo … não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb,
// .xls ou .ods).", em UTF-8, com o motivo opcional depois.
std::string mensagemNaoEPastaTrabalho(const std::filesystem::path& caminho, std::string_view motivoUtf8 = {});

// Executa `leitura` sobre o pacote em `caminho`; a falha do zip sai como a mensagem de
// arquivo ilegível com o motivo dela.
template <typename Leitura>
decltype(auto) traduzirFalhaZip(const std::filesystem::path& caminho, Leitura&& leitura) {
    try {
        return std::forward<Leitura>(leitura)();
    } catch (const ErroZip& e) {
        throw Erro(mensagemNaoEPastaTrabalho(caminho, e.what()));
    }
}

}  // namespace orbe::planilha
