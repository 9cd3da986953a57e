#include "comum/motivo_xlsxwriter.h"

namespace orbe::planilha {

std::string motivoDaBiblioteca(lxw_error erro) {
    switch (erro) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED: return "não há memória suficiente";
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE: return "não foi possível gravar o arquivo temporário na pasta";
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE: return "falha ao montar o pacote da pasta de trabalho";
        default: break;
    }
    return "falha da biblioteca de planilhas (código " + std::to_string(static_cast<int>(erro)) + ")";
}

}  // namespace orbe::planilha
