#include "base/texto_util.h"

namespace orbe {

namespace {
bool branco(char c) { return static_cast<unsigned char>(c) <= 0x20; }
}  // namespace

std::string_view aparar(std::string_view texto) {
    std::size_t inicio = 0;
    std::size_t fim = texto.size();
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    return texto.substr(inicio, fim - inicio);
}

std::string maiusculasAZ(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return saida;
}

std::string minusculasAZ(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return saida;
}

}  // namespace orbe
