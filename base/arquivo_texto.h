#pragma once
// Arquivos de texto como listas de linhas.
// Leitura: marca de ordem de bytes no início (UTF-8, UTF-16 LE/BE) escolhe a codificação,
// senão windows-1252; CR LF, LF ou CR terminam uma linha. As linhas voltam em windows-1252.
// Escrita: CR LF após cada linha, windows-1252 sem marca, ou a codificação e a marca de
// outro arquivo; sempre por arquivo temporário na mesma pasta renomeado sobre o destino.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sistema.h"

namespace orbe {

enum class Codificacao { Win1252, Utf8ComMarca, Utf16LE, Utf16BE };

struct ArquivoTexto {
    std::vector<std::string> linhas;
    Codificacao codificacao = Codificacao::Win1252;
};

// Decodifica bytes já lidos (útil para testes e para quem já tem o conteúdo).
ArquivoTexto decodificarLinhas(std::string_view bytes);

// Cada linha do arquivo, em ordem, como lerArquivoTexto as daria: sem marca (windows-1252)
// o arquivo é lido aos pedaços e nunca fica inteiro na memória. Devolve a codificação;
// lança orbe::Erro nomeando o arquivo e o motivo. A vista vale só durante a chamada.
Codificacao paraCadaLinha(const std::filesystem::path& caminho,
                          const std::function<void(std::string_view linha)>& aoLer);

// Lança orbe::Erro nomeando o arquivo e o motivo quando não consegue ler.
ArquivoTexto lerArquivoTexto(const std::filesystem::path& caminho);

// Codifica as linhas (windows-1252) como o arquivo será gravado.
std::string codificarLinhas(const std::vector<std::string>& linhas,
                            Codificacao codificacao = Codificacao::Win1252);

// Grava o arquivo inteiro de forma atômica; lança orbe::Erro se não conseguir,
// deixando intacto o arquivo anterior.
void gravarArquivoTexto(const std::filesystem::path& caminho,
                        const std::vector<std::string>& linhas,
                        Codificacao codificacao = Codificacao::Win1252);

// Grava bytes quaisquer de forma atômica (ver GravacaoAtomica); lança orbe::Erro, deixando
// intacto o arquivo anterior.
void gravarArquivoAtomico(const std::filesystem::path& caminho, std::string_view bytes);

// O mesmo, com os bytes entregues aos poucos por produzir (sistema::EscreverParte); uma
// exceção de produzir deixa o arquivo anterior intacto e segue adiante.
void gravarArquivoAtomico(const std::filesystem::path& caminho,
                          const std::function<void(const sistema::EscreverParte&)>& produzir);

// Lê o arquivo inteiro; lança orbe::Erro nomeando o arquivo e o motivo.
std::string lerArquivoInteiro(const std::filesystem::path& caminho);

}  // namespace orbe
