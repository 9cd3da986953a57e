#pragma once
// Pastas de trabalho .ods (OpenDocument): content.xml lido aos poucos.

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// A primeira planilha é lida linha a linha, conforme pedida; os nomes das planilhas,
// numa passada pelo content.xml quando pedidos.
// Lança orbe::Erro com a mensagem de arquivo ilegível e o motivo.
std::unique_ptr<PastaTrabalho> abrirOds(const std::filesystem::path& caminho, LimitesZip limites = {},
                                       ModoTexto modo = ModoTexto::Win1252);

}  // namespace orbe::planilha
