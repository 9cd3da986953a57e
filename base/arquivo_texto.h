#pragma once
// Arquivos de texto como listas de linhas.
// Leitura: marca de ordem de bytes no início (UTF-8, UTF-16 LE/BE) escolhe a codificação,
// senão windows-1252; CR LF, LF ou CR terminam uma linha. As linhas voltam em windows-1252.
// Escrita: CR LF após cada linha, windows-1252 sem marca, ou a codificação e a marca de
// outro arquivo; sempre por arquivo temporário na mesma pasta renomeado sobre o destino.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/linhas_texto.h"
#include "base/sistema.h"

namespace orbe {

struct ArquivoTexto {
    std::vector<std::string> linhas;
    Codificacao codificacao = Codificacao::Win1252;
};

// Decodifica bytes já lidos (útil para testes e para quem já tem o conteúdo).
ArquivoTexto decodificarLinhas(std::string_view bytes);

// O maior tamanho aceito para uma lista de referência (vrt1.dll a vrt4.dll) e para vrt.dll:
// muito acima de qualquer lista de verdade (poucos KiB), e longe de tomar a memória.
inline constexpr std::uint64_t kLimiteLista = 16u << 20;

// Cada linha do arquivo, em ordem, como lerArquivoTexto as daria: o arquivo é lido aos
// pedaços e nunca fica inteiro na memória (com marca também). Devolve a codificação;
// lança orbe::Erro nomeando o arquivo e o motivo (também quando passa de `limite` bytes, ou
// não é um arquivo comum). A vista vale só durante a chamada.
Codificacao paraCadaLinha(const std::filesystem::path& caminho,
                          const std::function<void(std::string_view linha)>& aoLer,
                          std::uint64_t limite = sistema::kSemLimite);

// Lança orbe::Erro nomeando o arquivo e o motivo quando não consegue ler.
ArquivoTexto lerArquivoTexto(const std::filesystem::path& caminho, std::uint64_t limite = sistema::kSemLimite);

// Codifica as linhas (windows-1252) como o arquivo será gravado.
std::string codificarLinhas(const std::vector<std::string>& linhas,
                            Codificacao codificacao = Codificacao::Win1252);

// A marca de ordem de bytes que abre um arquivo na codificação (vazia em windows-1252).
std::string_view marcaDe(Codificacao codificacao);

// Um trecho de linhas inteiras (já com CR LF) em windows-1252, na codificação pedida, sem a
// marca: a própria vista em windows-1252, ou convertido em `saida`.
std::string_view codificarTrecho(std::string_view win1252, Codificacao codificacao, std::string& saida);

// Grava o arquivo inteiro de forma atômica; lança orbe::Erro se não conseguir,
// deixando intacto o arquivo anterior.
void gravarArquivoTexto(const std::filesystem::path& caminho,
                        const std::vector<std::string>& linhas,
                        Codificacao codificacao = Codificacao::Win1252);

// Grava bytes quaisquer de forma atômica (ver GravacaoAtomica); lança orbe::Erro, deixando
// intacto o arquivo anterior.
void gravarArquivoAtomico(const std::filesystem::path& caminho, std::string_view bytes,
                          sistema::Sonda* sonda = nullptr);

// O mesmo, com os bytes entregues aos poucos por produzir (sistema::EscreverParte); uma
// exceção de produzir deixa o arquivo anterior intacto e segue adiante.
void gravarArquivoAtomico(const std::filesystem::path& caminho,
                          const std::function<void(const sistema::EscreverParte&)>& produzir,
                          sistema::Sonda* sonda = nullptr);

// Lê o arquivo inteiro; lança orbe::Erro nomeando o arquivo e o motivo.
std::string lerArquivoInteiro(const std::filesystem::path& caminho, std::uint64_t limite = sistema::kSemLimite);

}  // namespace orbe
