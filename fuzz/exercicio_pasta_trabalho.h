#pragma once
// O que os alvos de leitura fazem com cada entrada: abrir como a execução abre, ler as
// contagens, os nomes e cada célula das primeiras linhas, e salvar as cópias CSV.
// orbe::Erro é a resposta certa de um arquivo ruim; qualquer outra exceção, falha de
// memória ou incoerência entre valor e texto derruba o processo (é um achado).

#include <filesystem>

namespace orbe::fuzz {

// Durante as cópias CSV, arquivos maiores que isto não se gravam: uma célula em
// XFD1048576 faria uma cópia de gigabytes, e o fuzzing mede os leitores, não o disco.
// 1 MiB ainda cabe o temporário de 65 536 linhas vazias (um .xls inteiro) e o de 262 144
// de um .xlsx, e a recusa da cópia de mais de 1 GiB continua ao alcance; com 8 MiB, as
// entradas que batiam no limite levavam 70 ms cada.
inline constexpr long kMaiorArquivoGravado = 1L << 20;

void exercitarPastaTrabalho(const std::filesystem::path& arquivo, const std::filesystem::path& pastaCsv);

}  // namespace orbe::fuzz
