#include "comum/pasta_ilegivel.h"

#include "base/sistema.h"

namespace orbe::planilha {

std::string mensagemNaoEPastaTrabalho(const std::filesystem::path& caminho, std::string_view motivoUtf8) {
    std::string m = "O arquivo " + sistema::utf8DoCaminho(caminho) +
                    " não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb, .xls ou .ods).";
    if (!motivoUtf8.empty()) {
        // O motivo vira uma frase: inicial maiúscula e ponto final.
        std::string motivo(motivoUtf8);
        if (motivo[0] >= 'a' && motivo[0] <= 'z') motivo[0] = static_cast<char>(motivo[0] - 'a' + 'A');
        if (motivo.back() != '.') motivo += '.';
        m += ' ';
        m += motivo;
    }
    return m;
}

}  // namespace orbe::planilha
