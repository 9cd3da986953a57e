#pragma once
// Chamadas ao sistema operacional, todas aqui: um porte para outro sistema muda só este par.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/data_hora.h"

namespace orbe::sistema {

// Pasta do executável (via /proc/self/exe).
std::filesystem::path pastaDoExecutavel();

// Arquivo em uso: existe e não abre para leitura e escrita, ou outro programa o trava
// (trava consultiva, ou arquivo de trava de suíte de escritório ".~lock.NOME#" ou "~$NOME").
// Falso para um arquivo que não existe.
bool arquivoEmUso(const std::filesystem::path& caminho);

// Última gravação do arquivo, em UTC; lança orbe::Erro se não existir.
DataHora horaGravacaoUtc(const std::filesystem::path& caminho);

// Tamanho e hora de modificação, para saber se um arquivo mudou; vazio se não existe.
struct Identidade {
    std::uintmax_t tamanho = 0;
    std::int64_t modificacaoNs = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const Identidade&, const Identidade&) = default;
};
std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho);

// Troca atômica: renomeia origem sobre destino (mesma pasta).
void substituirArquivo(const std::filesystem::path& origem, const std::filesystem::path& destino);

// Entrega o arquivo ao programa do ambiente gráfico (xdg-open), sem shell; não espera.
// Devolve falso se não conseguiu iniciar o programa.
bool abrirComProgramaDoAmbiente(const std::filesystem::path& caminho);

}  // namespace orbe::sistema
