#include "comum/formato_data.h"

#include "base/data_hora.h"
#include "base/regional.h"

namespace orbe::planilha {

double serialNoSistema1900(double serial, bool sistema1904) {
    constexpr double kDiasEntre1900e1904 = 1462;  // 01/01/1904 no sistema de 1900
    if (!sistema1904 || (serial >= 0 && serial < 1)) return serial;
    return serial + kDiasEntre1900e1904;
}

ValorCelula valorDeData(double serial, bool sistema1904) {
    ValorCelula v;
    v.tipo = ValorCelula::Tipo::Data;
    v.numero = serialNoSistema1900(serial, sistema1904);
    if (sistema1904) return v;
    // Pela data já arredondada ao milissegundo, como o texto a mostrará.
    const DataHora dh = dataHoraDeSerial(serial);
    constexpr Data kDiaDaSerie1{1899, 12, 31};  // a série 1 contada desde 30/12/1899
    constexpr Data kDiaDaSerie60{1900, 2, 28};
    if (dh.data >= kDiaDaSerie1 && dh.data < kDiaDaSerie60) {
        v.numero = serial + 1;
    } else if (dh.data == kDiaDaSerie60) {
        v.tipo = ValorCelula::Tipo::Texto;
        v.texto = "29/02/1900";
        if (dh.hora != 0 || dh.minuto != 0 || dh.segundo != 0 || dh.milissegundo != 0) {
            // Em duas partes: "literal" + std::string dá um -Wrestrict falso no GCC 12 com -O3.
            v.texto += ' ';
            v.texto += regional::formatarHoraLonga({dh.hora, dh.minuto, dh.segundo});
        }
    }
    return v;
}

double serialParaPasta1900(double serial) {
    const Data data = dataHoraDeSerial(serial).data;
    return data >= Data{1900, 1, 1} && data < Data{1900, 3, 1} ? serial - 1 : serial;
}

bool formatoEmbutidoEData(int numFmtId) {
    return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47);
}

namespace {

bool letraDeData(char c) {
    switch (c) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
            return true;
        default:
            return false;
    }
}

// [h], [mm], [ss]: tempo decorrido.
bool colcheteDeTempo(std::string_view dentro) {
    if (dentro.empty()) return false;
    char primeira = dentro[0];
    if (primeira != 'h' && primeira != 'H' && primeira != 'm' && primeira != 'M' && primeira != 's' && primeira != 'S')
        return false;
    for (char c : dentro)
        if (c != primeira && c != (primeira ^ 0x20)) return false;
    return true;
}

}  // namespace

bool codigoFormatoEData(std::string_view codigo) {
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        char c = codigo[i];
        switch (c) {
            case '"': {
                auto fim = codigo.find('"', i + 1);
                if (fim == std::string_view::npos) return false;
                i = fim;
                break;
            }
            case '[': {
                auto fim = codigo.find(']', i + 1);
                if (fim == std::string_view::npos) return false;
                if (colcheteDeTempo(codigo.substr(i + 1, fim - i - 1))) return true;
                i = fim;
                break;
            }
            case '\\':
            case '_':
            case '*':
                ++i;  // o caractere seguinte é literal
                break;
            default:
                if (letraDeData(c)) return true;
        }
    }
    return false;
}

}  // namespace orbe::planilha
