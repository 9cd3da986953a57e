#pragma once
// Pastas de trabalho .xls (BIFF8 e Excel 5.0/95, dentro de um arquivo composto OLE2).

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"
#include "xls/xls_arquivo_composto.h"

namespace orbe::planilha {

// `composto` é o mesmo arquivo já aberto; dele vem o fluxo Workbook.
// Lança orbe::Erro com a mensagem de arquivo ilegível e o motivo (inclusive senha).
std::unique_ptr<PastaTrabalho> abrirXls(const std::filesystem::path& caminho, const ArquivoComposto& composto,
                                        ModoTexto modo = ModoTexto::Win1252);

}  // namespace orbe::planilha
