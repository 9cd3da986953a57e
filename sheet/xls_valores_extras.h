#pragma once
// Os valores de células .xls que a freexl não entrega ou entrega mal: lógicos e erros
// (registro BOOLERR, que ela dá como número), resultados de fórmula (que ela ignora) e
// os números das células com formato de data (ela os dá como texto, só até o segundo).
// Lidos direto dos registros BIFF8 do fluxo Workbook, por planilha, na ordem da pasta.
// Só essas células ficam na memória.

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

struct ValoresExtrasPlanilha {
    // As datas já vêm no sistema de 1900, mesmo de uma pasta no sistema de 1904.
    int tipo = 0;  // 0 planilha, 2 gráfico, 6 módulo... (como o registro BOUNDSHEET diz)
    // (linha, coluna) a partir de 0 -> valor
    std::map<std::pair<int, int>, ValorCelula> celulas;
};

// Nunca lança: um fluxo estranho só deixa de dar extras.
std::vector<ValoresExtrasPlanilha> lerValoresExtrasBiff(std::string_view fluxoWorkbook);

// O código do erro BIFF como texto ("#N/A", "#DIV/0!", ...).
std::string_view codigoErroBiff(std::uint8_t codigo);

}  // namespace orbe::planilha
