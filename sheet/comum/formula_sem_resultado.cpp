#include "comum/formula_sem_resultado.h"

namespace orbe::planilha {

namespace {
constexpr std::size_t kMaximoFormula = 100;
}

std::string formulaParaMensagem(std::string_view formulaUtf8) {
    std::string texto = "\"=";
    std::size_t fim = formulaUtf8.size();
    if (fim > kMaximoFormula) {
        fim = kMaximoFormula;
        // Não corta um caractere UTF-8 no meio.
        while (fim > 0 && (static_cast<unsigned char>(formulaUtf8[fim]) & 0xC0) == 0x80) --fim;
    }
    for (std::size_t i = 0; i < fim; ++i) {
        const char c = formulaUtf8[i];
        texto += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;  // a mensagem fica numa linha
    }
    if (fim < formulaUtf8.size()) texto += "…";
    return texto + "\"";
}

std::string motivoFormulaSemResultado(std::string_view formula) {
    std::string motivo = "a fórmula ";
    if (!formula.empty()) {
        motivo += formula;
        motivo += ' ';
    }
    return motivo +
           "não tem o resultado guardado no arquivo, e o sistema não calcula fórmulas: abra a pasta de trabalho "
           "no programa de planilhas e salve-a antes de validar";
}

}  // namespace orbe::planilha
