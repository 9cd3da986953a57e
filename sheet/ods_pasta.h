#pragma once
// Pastas de trabalho .ods (OpenDocument): content.xml lido aos poucos.

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

// Lê os nomes das planilhas numa passada (o que já acusa um content.xml quebrado);
// a primeira planilha é lida depois linha a linha, conforme pedida.
// Lança orbe::Erro com a mensagem de arquivo ilegível e o motivo.
std::unique_ptr<PastaTrabalho> abrirOds(const std::filesystem::path& caminho);

}  // namespace orbe::planilha
