#pragma once
// O que os alvos de leitura fazem com cada entrada: abrir como a execução abre, ler as
// contagens, os nomes e cada célula das primeiras linhas, e salvar as cópias CSV.
// orbe::Erro é a resposta certa de um arquivo ruim; qualquer outra exceção, falha de
// memória ou incoerência entre valor e texto derruba o processo (é um achado).

#include <filesystem>

namespace orbe::fuzz {

// Arquivos maiores que isto não se gravam: uma célula em XFD1048576 faria uma cópia CSV
// de gigabytes, e o fuzzing deve medir os leitores, não o disco.
inline constexpr long kMaiorArquivoGravado = 8L << 20;

// Uma vez por processo: limita o tamanho dos arquivos gravados (a gravação passa a falhar
// com EFBIG em vez de matar o processo).
void limitarArquivosGravados();

void exercitarPastaTrabalho(const std::filesystem::path& arquivo, const std::filesystem::path& pastaCsv);

}  // namespace orbe::fuzz
