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

std::string concatenar(std::initializer_list<std::string_view> partes) {
    std::size_t total = 0;
    for (std::string_view parte : partes) total += parte.size();
    std::string saida;
    saida.reserve(total);
    for (std::string_view parte : partes) saida.append(parte);
    return saida;
}

}  // namespace orbe
