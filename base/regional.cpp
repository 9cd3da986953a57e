#include "base/regional.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "base/codigo_pagina.h"

namespace orbe::regional {

namespace {

// Cursor de leitura sobre o texto: as leituras andam sem copiar nada.
class Cursor {
public:
    explicit Cursor(std::string_view texto) : texto_(texto) {}

    bool fim() const { return pos_ >= texto_.size(); }
    char atual() const { return fim() ? '\0' : texto_[pos_]; }
    bool olhar(char c) const { return !fim() && texto_[pos_] == c; }
    bool consumir(char c) {
        if (!olhar(c)) return false;
        ++pos_;
        return true;
    }
    void pularBrancos() {
        while (olhar(' ')) ++pos_;
    }
    bool digito() const { return !fim() && texto_[pos_] >= '0' && texto_[pos_] <= '9'; }
    char avancar() { return texto_[pos_++]; }
    std::size_t posicao() const { return pos_; }
    std::string_view resto() const { return texto_.substr(pos_); }
    void pular(std::size_t n) { pos_ += n; }

private:
    std::string_view texto_;
    std::size_t pos_ = 0;
};

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> lerHexadecimal(Cursor& c, bool negativo) {
    std::uint32_t valor = 0;
    int significativos = 0;
    bool algum = false;
    while (!c.fim() && valorHex(c.atual()) >= 0) {
        const int v = valorHex(c.avancar());
        algum = true;
        if (significativos == 0 && v == 0) continue;  // zeros à esquerda não contam
        if (++significativos > 8) return std::nullopt;
        valor = (valor << 4) | static_cast<std::uint32_t>(v);
    }
    if (!algum || !c.fim()) return std::nullopt;
    if (negativo) valor = 0u - valor;
    return static_cast<std::int32_t>(valor);  // complemento de dois
}

std::optional<std::int32_t> lerDecimal(Cursor& c, bool negativo) {
    // Acumula em negativo para caber -2147483648.
    constexpr std::int64_t kLimite = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t valor = 0;
    bool algum = false;
    while (c.digito()) {
        valor = valor * 10 + (c.avancar() - '0');
        algum = true;
        if (valor > kLimite) return std::nullopt;
    }
    if (!algum || !c.fim()) return std::nullopt;
    if (negativo) return static_cast<std::int32_t>(-valor);
    if (valor == kLimite) return std::nullopt;
    return static_cast<std::int32_t>(valor);
}

// Número da data: um a quatro dígitos significativos; devolve também quantos foram escritos.
struct NumeroData {
    int valor = 0;
    int digitosEscritos = 0;
};

std::optional<NumeroData> lerNumeroData(Cursor& c) {
    NumeroData n;
    int significativos = 0;
    while (c.digito()) {
        const int d = c.avancar() - '0';
        ++n.digitosEscritos;
        if (significativos == 0 && d == 0) continue;
        if (++significativos > 4) return std::nullopt;
        n.valor = n.valor * 10 + d;
    }
    if (n.digitosEscritos == 0) return std::nullopt;
    return n;
}

// Ano de um ou dois dígitos: o século que põe o ano entre anoAtual-50 e anoAtual+49.
int anoNaJanela(int anoCurto, int anoAtual) {
    const int inicio = anoAtual - 50;
    int seculo = inicio / 100 * 100;
    if (inicio % 100 < 0) seculo -= 100;  // divisão por baixo para anos negativos
    int ano = seculo + anoCurto;
    if (ano < inicio) ano += 100;
    return ano;
}

// Número da hora: só dígitos; valores grandes param num teto que nenhuma faixa aceita.
std::optional<int> lerNumeroHora(Cursor& c) {
    int valor = 0;
    bool algum = false;
    while (c.digito()) {
        valor = valor * 10 + (c.avancar() - '0');
        if (valor > 100000) valor = 100000;
        algum = true;
    }
    if (!algum) return std::nullopt;
    return valor;
}

enum class Marcador { Nenhum, AM, PM };

char maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

Marcador lerMarcador(Cursor& c) {
    const std::string_view r = c.resto();
    if (r.size() < 2 || maiuscula(r[1]) != 'M') return Marcador::Nenhum;
    const char primeira = maiuscula(r[0]);
    if (primeira != 'A' && primeira != 'P') return Marcador::Nenhum;
    c.pular(2);
    return primeira == 'A' ? Marcador::AM : Marcador::PM;
}

void doisDigitos(std::string& s, int v) {
    s += static_cast<char>('0' + v / 10 % 10);
    s += static_cast<char>('0' + v % 10);
}

void quatroDigitos(std::string& s, int v) {
    doisDigitos(s, v / 100);
    doisDigitos(s, v % 100);
}

std::string horaMinutoSegundo(int hora, int minuto, int segundo) {
    std::string s;
    s.reserve(8);
    doisDigitos(s, hora);
    s += ':';
    doisDigitos(s, minuto);
    s += ':';
    doisDigitos(s, segundo);
    return s;
}

}  // namespace

std::optional<std::int32_t> lerInteiro(std::string_view texto) {
    // O caso de quase toda célula (uma nota, uma idade): só algarismos, sem estouro possível.
    if (!texto.empty() && texto.size() <= 9) {
        std::int32_t valor = 0;
        std::size_t i = 0;
        for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) valor = valor * 10 + (texto[i] - '0');
        if (i == texto.size()) return valor;
    }
    Cursor c(texto);
    c.pularBrancos();
    bool negativo = false;
    if (c.consumir('-')) {
        negativo = true;
    } else {
        c.consumir('+');
    }
    if (c.consumir('$') || c.consumir('x') || c.consumir('X')) return lerHexadecimal(c, negativo);
    const std::string_view r = c.resto();
    if (r.size() >= 2 && r[0] == '0' && (r[1] == 'x' || r[1] == 'X')) {
        c.pular(2);
        return lerHexadecimal(c, negativo);
    }
    return lerDecimal(c, negativo);
}

// Brancos (espaços) são aceitos antes e depois do número, como na leitura de números da
// estação; vírgula decimal com dígitos de ao menos um dos lados ("5," e ",5" valem);
// o ponto não é separador de nada e recusa o texto.
std::optional<double> lerNumero(std::string_view texto) {
    Cursor c(texto);
    c.pularBrancos();
    const std::size_t inicio = c.posicao();
    if (!c.consumir('+')) c.consumir('-');
    std::size_t digitosMantissa = 0;
    // Expoente decimal do primeiro dígito não nulo, para distinguir estouro de subfluxo.
    long ordem = 0;
    bool naoNuloVisto = false;
    while (c.digito()) {
        const char d = c.avancar();
        ++digitosMantissa;
        if (d != '0') naoNuloVisto = true;
        if (naoNuloVisto) ++ordem;
    }
    std::size_t posVirgula = std::string_view::npos;
    if (c.olhar(',')) {
        posVirgula = c.posicao();
        c.avancar();
        while (c.digito()) {
            const char d = c.avancar();
            ++digitosMantissa;
            if (!naoNuloVisto) {
                if (d != '0') naoNuloVisto = true;
                else --ordem;
            }
        }
    }
    if (digitosMantissa == 0) return std::nullopt;
    long expoente = 0;
    if (c.olhar('e') || c.olhar('E')) {
        c.avancar();
        bool expNegativo = false;
        if (c.consumir('-')) expNegativo = true;
        else c.consumir('+');
        if (!c.digito()) return std::nullopt;
        while (c.digito()) {
            expoente = expoente * 10 + (c.avancar() - '0');
            if (expoente > 100000) expoente = 100000;
        }
        if (expNegativo) expoente = -expoente;
    }
    const std::size_t fimNumero = c.posicao();
    c.pularBrancos();
    if (!c.fim()) return std::nullopt;

    // from_chars não aceita "+" e quer "." decimal: copia para um buffer local.
    std::string_view numero = texto.substr(inicio, fimNumero - inicio);
    if (!numero.empty() && numero.front() == '+') numero.remove_prefix(1);
    const auto deslocamento = static_cast<std::size_t>(numero.data() - texto.data());
    if (posVirgula != std::string_view::npos) posVirgula -= deslocamento;

    constexpr std::size_t kBuffer = 128;
    std::array<char, kBuffer> local{};
    std::string longo;
    char* buf = local.data();
    if (numero.size() > kBuffer) {
        longo.assign(numero);
        buf = longo.data();
    } else {
        numero.copy(buf, numero.size());
    }
    if (posVirgula != std::string_view::npos) buf[posVirgula] = '.';

    double valor = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + numero.size(), valor, std::chars_format::general);
    if (ptr != buf + numero.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Pequeno demais vira zero; grande demais não é número.
        if (!naoNuloVisto || ordem + expoente <= 0) return numero.front() == '-' ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc{} || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

std::optional<Data> lerData(std::string_view texto, int anoAtual) {
    Cursor c(texto);
    c.pularBrancos();
    const auto dia = lerNumeroData(c);
    if (!dia) return std::nullopt;
    c.pularBrancos();
    if (!c.consumir('/')) return std::nullopt;
    c.pularBrancos();
    const auto mes = lerNumeroData(c);
    if (!mes) return std::nullopt;
    c.pularBrancos();
    int ano = anoAtual;
    // Uma "/" depois do mês exige o ano; depois do ano, mais uma "/" é tolerada.
    if (c.consumir('/')) {
        c.pularBrancos();
        const auto lido = lerNumeroData(c);
        if (!lido) return std::nullopt;
        ano = lido->digitosEscritos <= 2 ? anoNaJanela(lido->valor, anoAtual) : lido->valor;
        c.pularBrancos();
        c.consumir('/');
        c.pularBrancos();
    }
    if (!c.fim()) return std::nullopt;
    if (!dataValida(ano, mes->valor, dia->valor)) return std::nullopt;
    return Data{ano, mes->valor, dia->valor};
}

std::optional<Hora> lerHora(std::string_view texto) {
    Cursor c(texto);
    c.pularBrancos();
    Marcador marcador = lerMarcador(c);
    c.pularBrancos();
    const auto hora = lerNumeroHora(c);
    if (!hora) return std::nullopt;
    int minuto = 0;
    int segundo = 0;
    c.pularBrancos();
    if (c.consumir(':')) {
        c.pularBrancos();
        const auto m = lerNumeroHora(c);
        if (!m) return std::nullopt;
        minuto = *m;
        c.pularBrancos();
        if (c.consumir(':')) {
            c.pularBrancos();
            const auto s = lerNumeroHora(c);
            if (!s) return std::nullopt;
            segundo = *s;
            c.pularBrancos();
        }
    }
    if (marcador == Marcador::Nenhum) {
        marcador = lerMarcador(c);
        c.pularBrancos();
    }
    if (!c.fim()) return std::nullopt;

    int h = *hora;
    if (marcador != Marcador::Nenhum) {
        if (h < 1 || h > 12) return std::nullopt;
        if (h == 12) h = 0;
        if (marcador == Marcador::PM) h += 12;
    }
    if (h > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    return Hora{h, minuto, segundo};
}

std::string formatarDataHora(const DataHora& dh) {
    std::string s = formatarData(dh.data);
    s += ' ';
    s += horaMinutoSegundo(dh.hora, dh.minuto, dh.segundo);
    return s;
}

std::string formatarData(const Data& d) {
    std::string s;
    s.reserve(10);
    doisDigitos(s, d.dia);
    s += '/';
    doisDigitos(s, d.mes);
    s += '/';
    quatroDigitos(s, d.ano);
    return s;
}

std::string formatarMesAno(const Data& d) {
    std::string s;
    doisDigitos(s, d.mes);
    quatroDigitos(s, d.ano);
    return s;
}

std::string formatarAnoMes(const Data& d) {
    std::string s;
    quatroDigitos(s, d.ano);
    doisDigitos(s, d.mes);
    return s;
}

// Só a fração do dia conta, e a do valor absoluto: -0,25 mostra 06:00:00, como 0,25.
// Arredonda ao milissegundo e mostra até o segundo, sem arredondar os milissegundos.
// Um valor que não é finito mostra 00:00:00.
std::string formatarHoraLonga(double fracaoDia) {
    constexpr std::int64_t kMsPorDia = 86'400'000;
    std::int64_t ms = 0;
    if (std::isfinite(fracaoDia)) {
        const double absoluto = std::fabs(fracaoDia);
        const double fracao = absoluto - std::floor(absoluto);
        ms = std::llround(fracao * static_cast<double>(kMsPorDia)) % kMsPorDia;
    }
    const int segundos = static_cast<int>(ms / 1000);
    return horaMinutoSegundo(segundos / 3600, segundos / 60 % 60, segundos % 60);
}

std::string formatarHoraLonga(const Hora& h) { return horaMinutoSegundo(h.hora, h.minuto, h.segundo); }

std::string formatarNumero(double numero) {
    if (std::isnan(numero) || std::isinf(numero)) return "#NUM!";
    if (numero == 0) return "0";
    // Inteiros pequenos (o caso comum das notas) sem passar pelo printf.
    if (std::abs(numero) < 1e15 && numero == std::trunc(numero)) {
        std::array<char, 24> inteiro{};
        auto fim = std::to_chars(inteiro.data(), inteiro.data() + inteiro.size(), static_cast<long long>(numero)).ptr;
        return std::string(inteiro.data(), fim);
    }
    // O arredondamento a 15 algarismos vem primeiro: 0,1 + 0,2 vira "0,3".
    // to_chars, e não printf: o locale do processo (a janela o ajusta) não muda o ponto.
    std::array<char, 64> mantissa{};
    auto fim = std::to_chars(mantissa.data(), mantissa.data() + mantissa.size(), numero,
                             std::chars_format::scientific, 14).ptr;
    std::string cientifico(mantissa.data(), fim);
    for (char& c : cientifico)
        if (c == 'e') c = 'E';
    auto posE = cientifico.find('E');
    int expoente = std::atoi(cientifico.c_str() + posE + 1);
    std::string digitos;  // os algarismos significativos, sem o ponto
    bool negativo = cientifico[0] == '-';
    for (std::size_t i = negativo ? 1 : 0; i < posE; ++i)
        if (cientifico[i] != '.') digitos += cientifico[i];
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();

    std::string texto = negativo ? "-" : "";
    // O limite inferior vale para o valor já arredondado: 0,00001 fica "0,00001".
    bool notacaoCientifica = expoente >= 15 || expoente < -5;
    if (notacaoCientifica) {
        texto += digitos[0];
        if (digitos.size() > 1) texto.append(",").append(digitos, 1);
        texto.append("E").append(std::to_string(expoente));
    } else if (expoente < 0) {
        texto += "0," + std::string(static_cast<std::size_t>(-expoente - 1), '0') + digitos;
    } else {
        auto inteiros = static_cast<std::size_t>(expoente) + 1;
        if (digitos.size() <= inteiros) {
            texto += digitos + std::string(inteiros - digitos.size(), '0');
        } else {
            texto += digitos.substr(0, inteiros) + "," + digitos.substr(inteiros);
        }
    }
    return texto;
}

std::string formatarMilhar(std::int64_t n) {
    // Em sem sinal para que o menor int64 também tenha módulo.
    std::uint64_t modulo = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::array<char, 32> inverso{};
    std::size_t k = 0;
    int noGrupo = 0;
    do {
        if (noGrupo == 3) {
            inverso[k++] = '.';
            noGrupo = 0;
        }
        inverso[k++] = static_cast<char>('0' + modulo % 10);
        modulo /= 10;
        ++noGrupo;
    } while (modulo != 0);
    std::string s;
    s.reserve(k + 1);
    if (n < 0) s += '-';
    while (k > 0) s += inverso[--k];
    return s;
}

std::string formatarDataExtenso(const Data& d) {
    static const std::array<std::string, 12> kMeses = {
        win1252DeUtf8("janeiro"),  win1252DeUtf8("fevereiro"), win1252DeUtf8("março"),
        win1252DeUtf8("abril"),    win1252DeUtf8("maio"),      win1252DeUtf8("junho"),
        win1252DeUtf8("julho"),    win1252DeUtf8("agosto"),    win1252DeUtf8("setembro"),
        win1252DeUtf8("outubro"),  win1252DeUtf8("novembro"),  win1252DeUtf8("dezembro"),
    };
    std::string s = std::to_string(d.dia);
    s += " de ";
    s += d.mes >= 1 && d.mes <= 12 ? kMeses[static_cast<std::size_t>(d.mes - 1)] : std::string("?");
    s += " de ";
    s += std::to_string(d.ano);
    return s;
}

// Pontos de milhar só entre dígitos ("1.234", "1.234.567"); brancos nas pontas e sinal
// aceitos. ".5", "1." e "1..2" não são inteiros.
std::optional<std::int64_t> lerInteiroComMilhar(std::string_view texto) {
    Cursor c(texto);
    c.pularBrancos();
    bool negativo = false;
    if (c.consumir('-')) negativo = true;
    else c.consumir('+');
    if (!c.digito()) return std::nullopt;
    // Acumula em negativo para caber o menor int64.
    std::int64_t valor = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    while (true) {
        while (c.digito()) {
            const int d = c.avancar() - '0';
            if (valor < (kMin + d) / 10) return std::nullopt;
            valor = valor * 10 - d;
        }
        if (!c.olhar('.')) break;
        c.avancar();
        if (!c.digito()) return std::nullopt;
    }
    c.pularBrancos();
    if (!c.fim()) return std::nullopt;
    if (negativo) return valor;
    if (valor == kMin) return std::nullopt;
    return -valor;
}

}  // namespace orbe::regional
