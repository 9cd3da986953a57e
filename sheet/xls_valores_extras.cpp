#include "sheet/xls_valores_extras.h"

#include <string>

#include "base/codigo_pagina.h"

namespace orbe::planilha {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString = 0x0207;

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

// XLUnicodeString do registro STRING: contagem, opção de 16 bits, caracteres.
std::string textoDoRegistroString(std::string_view dados) {
    if (dados.size() < 3) return {};
    std::size_t quantidade = u16(dados, 0);
    bool dezesseisBits = (static_cast<unsigned char>(dados[2]) & 1) != 0;
    std::u16string utf16;
    for (std::size_t i = 0; i < quantidade; ++i) {
        std::size_t p = 3 + (dezesseisBits ? 2 * i : i);
        if (p + (dezesseisBits ? 2 : 1) > dados.size()) break;
        utf16 += dezesseisBits ? static_cast<char16_t>(u16(dados, p))
                               : static_cast<char16_t>(static_cast<unsigned char>(dados[p]));
    }
    return win1252DeUtf16(utf16);
}

void lerPlanilha(std::string_view fluxo, std::size_t posicao, ValoresExtrasPlanilha& planilha) {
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
            // Resultado não numérico: os dois últimos bytes do valor valem 0xFFFF.
            if (u16(r.dados, 12) != 0xFFFF) continue;
            std::pair<int, int> celula{u16(r.dados, 0), u16(r.dados, 2)};
            auto tipoResultado = static_cast<unsigned char>(r.dados[6]);
            auto valor = static_cast<std::uint8_t>(r.dados[8]);
            if (tipoResultado == 0) {
                esperandoTexto = true;
                celulaDoTexto = celula;
            } else if (tipoResultado == 1 || tipoResultado == 2) {
                planilha.celulas[celula] = valorLogicoOuErro(tipoResultado == 2, valor);
            }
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
    if (!proximoRegistro(fluxo, posicao, r) || r.tipo != kBof) return planilhas;
    while (proximoRegistro(fluxo, posicao, r) && r.tipo != kEof) {
        if (r.tipo != kBoundSheet || r.dados.size() < 6) continue;
        ValoresExtrasPlanilha planilha;
        planilha.tipo = static_cast<unsigned char>(r.dados[5]);
        planilhas.push_back(std::move(planilha));
        posicoes.push_back(u32(r.dados, 0));
    }
    for (std::size_t i = 0; i < planilhas.size(); ++i)
        if (posicoes[i] < fluxo.size()) lerPlanilha(fluxo, posicoes[i], planilhas[i]);
    return planilhas;
}

}  // namespace orbe::planilha
