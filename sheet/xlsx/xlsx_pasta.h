#pragma once
// Pastas de trabalho .xlsx/.xlsm (pacote OPC com partes SpreadsheetML).

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// Abre o pacote e lê as partes pequenas (pasta, relações, estilos, textos compartilhados);
// a primeira planilha é lida aos poucos, linha a linha, conforme pedida.
// Lança orbe::Erro com mensagem clara quando o arquivo não pode ser lido.
std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho);

// O mesmo com outros limites de segurança (medições com planilhas enormes).
std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho, const LimitesZip& limites);

}  // namespace orbe::planilha
