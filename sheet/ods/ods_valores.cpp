#include "ods/ods_valores.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/data_hora.h"

namespace orbe::planilha {

namespace {

// Inteiro sem sinal de comprimento fixo em `texto` a partir de `pos`.
std::optional<int> digitos(std::string_view texto, std::size_t pos, std::size_t quantidade) {
    if (pos + quantidade > texto.size()) return std::nullopt;
    int valor = 0;
    for (std::size_t i = pos; i < pos + quantidade; ++i) {
        if (texto[i] < '0' || texto[i] > '9') return std::nullopt;
        valor = valor * 10 + (texto[i] - '0');
    }
    return valor;
}

}  // namespace

std::optional<double> numeroOds(std::string_view texto) {
    if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
    double valor = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc{} || fim != texto.data() + texto.size() || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

std::optional<double> serialDeDataOds(std::string_view texto) {
    auto ano = digitos(texto, 0, 4);
    auto mes = digitos(texto, 5, 2);
    auto dia = digitos(texto, 8, 2);
    if (!ano || !mes || !dia || texto[4] != '-' || texto[7] != '-' || !dataValida(*ano, *mes, *dia))
        return std::nullopt;
    DataHora dh;
    dh.data = Data{*ano, *mes, *dia};
    double fracaoSegundo = 0;
    if (texto.size() > 10) {
        auto hora = digitos(texto, 11, 2);
        auto minuto = digitos(texto, 14, 2);
        auto segundo = digitos(texto, 17, 2);
        if (texto[10] != 'T' || !hora || !minuto || !segundo || texto[13] != ':' || texto[16] != ':' ||
            *hora > 23 || *minuto > 59 || *segundo > 59)
            return std::nullopt;
        dh.hora = *hora;
        dh.minuto = *minuto;
        dh.segundo = *segundo;
        std::size_t pos = 19;
        if (pos < texto.size() && (texto[pos] == '.' || texto[pos] == ',')) {
            std::size_t inicio = pos++;
            while (pos < texto.size() && texto[pos] >= '0' && texto[pos] <= '9') ++pos;
            std::string fracao = "0." + std::string(texto.substr(inicio + 1, pos - inicio - 1));
            fracaoSegundo = numeroOds(fracao).value_or(0);
        }
        // O fuso, quando há, não muda a hora de parede que a planilha mostra.
        std::string_view resto = texto.substr(pos);
        if (!(resto.empty() || resto == "Z" || ((resto[0] == '+' || resto[0] == '-') && resto.size() <= 6)))
            return std::nullopt;
    }
    return serialDeDataHora(dh) + fracaoSegundo / 86400.0;
}

std::optional<double> serialDeHoraOds(std::string_view texto) {
    bool negativo = false;
    if (!texto.empty() && texto.front() == '-') {
        negativo = true;
        texto.remove_prefix(1);
    }
    if (texto.empty() || texto.front() != 'P') return std::nullopt;
    texto.remove_prefix(1);
    double segundos = 0;
    bool depoisDoT = false;
    bool algum = false;
    while (!texto.empty()) {
        if (texto.front() == 'T') {
            if (depoisDoT) return std::nullopt;
            depoisDoT = true;
            texto.remove_prefix(1);
            continue;
        }
        std::size_t n = 0;
        while (n < texto.size() && ((texto[n] >= '0' && texto[n] <= '9') || texto[n] == '.' || texto[n] == ','))
            ++n;
        if (n == 0 || n == texto.size()) return std::nullopt;
        std::string numero(texto.substr(0, n));
        for (char& c : numero)
            if (c == ',') c = '.';
        auto valor = numeroOds(numero);
        if (!valor) return std::nullopt;
        char unidade = texto[n];
        if (!depoisDoT && unidade == 'D') segundos += *valor * 86400.0;
        else if (depoisDoT && unidade == 'H') segundos += *valor * 3600.0;
        else if (depoisDoT && unidade == 'M') segundos += *valor * 60.0;
        else if (depoisDoT && unidade == 'S') segundos += *valor;
        else return std::nullopt;
        algum = true;
        texto.remove_prefix(n + 1);
    }
    if (!algum) return std::nullopt;
    return (negativo ? -segundos : segundos) / 86400.0;
}

}  // namespace orbe::planilha
