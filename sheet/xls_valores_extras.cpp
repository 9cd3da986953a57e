#include "sheet/xls_valores_extras.h"

#include <cstring>
#include <string>

#include "base/codigo_pagina.h"
#include "sheet/formato_data.h"

namespace orbe::planilha {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr double kDias1904 = 1462;  // 01/01/1904 no sistema de 1900

std::uint16_t u16(std::string_view b, std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[p]) |
                                      (static_cast<unsigned char>(b[p + 1]) << 8));
}

std::uint32_t u32(std::string_view b, std::size_t p) {
    return static_cast<std::uint32_t>(u16(b, p)) | (static_cast<std::uint32_t>(u16(b, p + 2)) << 16);
}

struct Registro {
    std::uint16_t tipo = 0;
    std::string_view dados;
};

// Percorre os registros a partir de `posicao`; falso no fim do fluxo ou num registro truncado.
bool proximoRegistro(std::string_view fluxo, std::size_t& posicao, Registro& registro) {
    if (posicao + 4 > fluxo.size()) return false;
    registro.tipo = u16(fluxo, posicao);
    std::size_t tamanho = u16(fluxo, posicao + 2);
    if (posicao + 4 + tamanho > fluxo.size()) return false;
    registro.dados = fluxo.substr(posicao + 4, tamanho);
    posicao += 4 + tamanho;
    return true;
}

ValorCelula valorLogicoOuErro(bool ehErro, std::uint8_t valor) {
    ValorCelula v;
    if (ehErro) {
        v.tipo = ValorCelula::Tipo::Erro;
        v.texto = std::string(codigoErroBiff(valor));
    } else {
        v.tipo = ValorCelula::Tipo::Logico;
        v.logico = valor != 0;
    }
    return v;
}

// XLUnicodeString (contagem, opção de 16 bits, caracteres) a partir de `inicio`.
std::string textoDoRegistroString(std::string_view dados, std::size_t inicio = 0) {
    if (dados.size() < inicio + 3) return {};
    std::size_t quantidade = u16(dados, inicio);
    bool dezesseisBits = (static_cast<unsigned char>(dados[inicio + 2]) & 1) != 0;
    std::u16string utf16;
    for (std::size_t i = 0; i < quantidade; ++i) {
        std::size_t p = inicio + 3 + (dezesseisBits ? 2 * i : i);
        if (p + (dezesseisBits ? 2 : 1) > dados.size()) break;
        utf16 += dezesseisBits ? static_cast<char16_t>(u16(dados, p))
                               : static_cast<char16_t>(static_cast<unsigned char>(dados[p]));
    }
    return win1252DeUtf16(utf16);
}

double doubleDe(std::string_view b, std::size_t p) {
    std::uint64_t bits = static_cast<std::uint64_t>(u32(b, p)) | (static_cast<std::uint64_t>(u32(b, p + 4)) << 32);
    double valor = 0;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

double numeroDeRk(std::uint32_t rk) {
    double valor = 0;
    if (rk & 0x02) {
        valor = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&valor, &bits, sizeof valor);
    }
    return (rk & 0x01) ? valor / 100 : valor;
}

// O que vale para a pasta inteira: sistema de datas e quais XF têm formato de data.
struct Globais {
    bool sistema1904 = false;
    std::vector<bool> xfData;
};

struct LeitorPlanilha {
    const Globais& globais;
    ValoresExtrasPlanilha& planilha;

    bool ehData(std::uint16_t xf) const { return xf < globais.xfData.size() && globais.xfData[xf]; }

    void numero(int linha, int coluna, std::uint16_t xf, double valor, bool sempre) {
        bool data = ehData(xf);
        if (!data && !sempre) return;
        ValorCelula v;
        v.tipo = data ? ValorCelula::Tipo::Data : ValorCelula::Tipo::Numero;
        v.numero = data && globais.sistema1904 ? valor + kDias1904 : valor;
        planilha.celulas[{linha, coluna}] = v;
    }
};

void lerPlanilha(std::string_view fluxo, std::size_t posicao, const Globais& globais,
                 ValoresExtrasPlanilha& planilha) {
    LeitorPlanilha leitor{globais, planilha};
    Registro r;
    if (!proximoRegistro(fluxo, posicao, r) || r.tipo != kBof) return;
    int profundidade = 1;  // gráficos embutidos trazem os seus próprios BOF/EOF
    bool esperandoTexto = false;
    std::pair<int, int> celulaDoTexto;
    while (profundidade > 0 && proximoRegistro(fluxo, posicao, r)) {
        if (r.tipo == kBof) {
            ++profundidade;
        } else if (r.tipo == kEof) {
            --profundidade;
        } else if (profundidade == 1 && r.tipo == kBoolErr && r.dados.size() >= 8) {
            planilha.celulas[{u16(r.dados, 0), u16(r.dados, 2)}] =
                valorLogicoOuErro(r.dados[7] != 0, static_cast<std::uint8_t>(r.dados[6]));
        } else if (profundidade == 1 && r.tipo == kFormula && r.dados.size() >= 14) {
            esperandoTexto = false;
            std::pair<int, int> celula{u16(r.dados, 0), u16(r.dados, 2)};
            // Resultado não numérico: os dois últimos bytes do valor valem 0xFFFF.
            if (u16(r.dados, 12) != 0xFFFF) {
                leitor.numero(celula.first, celula.second, u16(r.dados, 4), doubleDe(r.dados, 6), true);
                continue;
            }
            auto tipoResultado = static_cast<unsigned char>(r.dados[6]);
            auto valor = static_cast<std::uint8_t>(r.dados[8]);
            if (tipoResultado == 0) {
                esperandoTexto = true;
                celulaDoTexto = celula;
            } else if (tipoResultado == 1 || tipoResultado == 2) {
                planilha.celulas[celula] = valorLogicoOuErro(tipoResultado == 2, valor);
            }
        } else if (profundidade == 1 && r.tipo == kNumber && r.dados.size() >= 14) {
            leitor.numero(u16(r.dados, 0), u16(r.dados, 2), u16(r.dados, 4), doubleDe(r.dados, 6), false);
        } else if (profundidade == 1 && r.tipo == kRk && r.dados.size() >= 10) {
            leitor.numero(u16(r.dados, 0), u16(r.dados, 2), u16(r.dados, 4), numeroDeRk(u32(r.dados, 6)), false);
        } else if (profundidade == 1 && r.tipo == kMulRk && r.dados.size() >= 6) {
            int linha = u16(r.dados, 0);
            int coluna = u16(r.dados, 2);
            for (std::size_t p = 4; p + 6 <= r.dados.size() - 2; p += 6, ++coluna)
                leitor.numero(linha, coluna, u16(r.dados, p), numeroDeRk(u32(r.dados, p + 2)), false);
        } else if (profundidade == 1 && r.tipo == kString && esperandoTexto) {
            esperandoTexto = false;
            ValorCelula v;
            v.texto = textoDoRegistroString(r.dados);
            if (!v.texto.empty()) {
                v.tipo = ValorCelula::Tipo::Texto;
                planilha.celulas[celulaDoTexto] = std::move(v);
            }
        }
    }
}

}  // namespace

std::string_view codigoErroBiff(std::uint8_t codigo) {
    switch (codigo) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        case 0x2A: return "#N/A";
        case 0x2B: return "#GETTING_DATA";
        default: return "#VALUE!";
    }
}

std::vector<ValoresExtrasPlanilha> lerValoresExtrasBiff(std::string_view fluxo) {
    std::vector<ValoresExtrasPlanilha> planilhas;
    std::vector<std::uint32_t> posicoes;
    std::size_t posicao = 0;
    Registro r;
    Globais globais;
    std::map<std::uint16_t, bool> formatoProprioData;
    if (!proximoRegistro(fluxo, posicao, r) || r.tipo != kBof) return planilhas;
    while (proximoRegistro(fluxo, posicao, r) && r.tipo != kEof) {
        if (r.tipo == kFilePass) return {};  // o resto está cifrado
        if (r.tipo == kDateMode && r.dados.size() >= 2) globais.sistema1904 = u16(r.dados, 0) == 1;
        if (r.tipo == kFormat && r.dados.size() >= 5)
            formatoProprioData[u16(r.dados, 0)] = codigoFormatoEData(utf8DeWin1252(textoDoRegistroString(r.dados, 2)));
        if (r.tipo == kXf && r.dados.size() >= 4) {
            auto formato = u16(r.dados, 2);
            auto proprio = formatoProprioData.find(formato);
            globais.xfData.push_back(proprio != formatoProprioData.end() ? proprio->second
                                                                        : formatoEmbutidoEData(formato));
        }
        if (r.tipo != kBoundSheet || r.dados.size() < 6) continue;
        ValoresExtrasPlanilha planilha;
        planilha.tipo = static_cast<unsigned char>(r.dados[5]);
        planilhas.push_back(std::move(planilha));
        posicoes.push_back(u32(r.dados, 0));
    }
    for (std::size_t i = 0; i < planilhas.size(); ++i)
        if (posicoes[i] < fluxo.size()) lerPlanilha(fluxo, posicoes[i], globais, planilhas[i]);
    return planilhas;
}

}  // namespace orbe::planilha
