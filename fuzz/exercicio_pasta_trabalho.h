#pragma once
// O que os alvos de leitura fazem com cada entrada: abrir como a execução abre, ler as
// contagens, os nomes e cada célula das primeiras linhas, e salvar as cópias CSV.
// orbe::Erro é a resposta certa de um arquivo ruim; qualquer outra exceção, falha de
// memória ou incoerência entre valor e texto derruba o processo (é um achado).

#include <filesystem>

namespace orbe::fuzz {

// Durante as cópias CSV, arquivos maiores que isto não se gravam: uma célula em
// XFD1048576 faria uma cópia de gigabytes, e o fuzzing mede os leitores, não o disco.
inline constexpr long kMaiorArquivoGravado = 8L << 20;

void exercitarPastaTrabalho(const std::filesystem::path& arquivo, const std::filesystem::path& pastaCsv);

}  // namespace orbe::fuzz
