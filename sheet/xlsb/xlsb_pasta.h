#pragma once
// Pastas de trabalho binárias do Excel (.xlsb): o pacote do .xlsx com registros BIFF12.

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

// Abre o pacote e lê as partes pequenas (pasta, relações, estilos, textos compartilhados);
// a primeira planilha é lida aos poucos, linha a linha, conforme pedida.
// Lança orbe::Erro com mensagem clara quando o arquivo não pode ser lido.
std::unique_ptr<PastaTrabalho> abrirXlsb(const std::filesystem::path& caminho, ModoTexto modo = ModoTexto::Win1252);

}  // namespace orbe::planilha
