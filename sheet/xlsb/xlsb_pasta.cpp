/*
 * Opens a binary workbook by handing abrirPacotePlanilhas a table of functions: three read the
 * structure, the shared texts and the styles, and the last builds the row reader of a sheet.
 */
#include "xlsb/xlsb_pasta.h"

#include "xlsb/xlsb_partes.h"
#include "xlsb/xlsb_planilha.h"
#include "xlsx/xlsx_pasta.h"

namespace orbe::planilha {

std::unique_ptr<PastaTrabalho> abrirXlsb(const std::filesystem::path& caminho, ModoTexto modo) {
    static constexpr FormatoPacote kBinario{
        lerEstruturaXlsb, lerTextosXlsb, lerEstilosXlsb,
        [](ArquivoZip& zip, const PlanilhaXlsx& p, const ContextoXlsx& contexto) -> std::unique_ptr<LeitorLinhas> {
            return std::make_unique<LeitorPlanilhaXlsb>(zip, p, contexto);
        }};
    return abrirPacotePlanilhas(caminho, LimitesZip{}, kBinario, modo);
}

}  // namespace orbe::planilha
