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

namespace {
bool controle(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

bool temCaractereDeControle(std::string_view texto) {
    for (char c : texto)
        if (controle(c)) return true;
    return false;
}

std::string controlesVisiveis(std::string_view texto) {
    std::string saida;
    for (char c : texto) {
        if (c == '\r') saida += "\\r";
        else if (c == '\n') saida += "\\n";
        else saida += controle(c) ? '?' : c;
    }
    return saida;
}

std::string minusculasWin1252(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 0x20);
        else if (b == 0x8A || b == 0x8C || b == 0x8E) c = static_cast<char>(b + 0x10);  // Š Œ Ž
        else if (b == 0x9F) c = static_cast<char>(0xFF);                                  // Ÿ
    }
    return saida;
}

}  // namespace orbe
