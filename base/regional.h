#pragma once
// Configurações regionais brasileiras fixas: datas dd/mm/aaaa com "/", vírgula decimal,
// ponto de milhar, hora de 24 horas hh:nn:ss com ":", meses em português.
// Entradas e saídas em windows-1252.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/data_hora.h"

namespace orbe::regional {

// Leitura de inteiro das regras: brancos à esquerda, sinal, decimal que cabe em 32 bits,
// ou até oito dígitos hexadecimais significativos após "$", "x", "X", "0x", "0X"
// (complemento de dois). Nada depois do último dígito; texto vazio não é inteiro.
std::optional<std::int32_t> lerInteiro(std::string_view texto);

// Número com vírgula decimal, sinal e expoente opcionais, sem separador de milhar.
std::optional<double> lerNumero(std::string_view texto);

// Data curta dia/mês[/ano]; ano de um ou dois dígitos na janela de 50 anos em torno de
// anoAtual; o ano ausente é anoAtual.
std::optional<Data> lerData(std::string_view texto, int anoAtual);

struct Hora {
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
};
// Hora[:min[:seg]] com AM/PM opcional, antes ou depois.
std::optional<Hora> lerHora(std::string_view texto);

std::string formatarDataHora(const DataHora& dh);  // "dd/mm/yyyy hh:mm:ss"
std::string formatarData(const Data& d);           // "dd/mm/yyyy"
std::string formatarMesAno(const Data& d);         // "mmyyyy"
std::string formatarAnoMes(const Data& d);         // "yyyymm"
std::string formatarHoraLonga(double fracaoDia);   // "hh:nn:ss", ao milissegundo mais próximo
std::string formatarHoraLonga(const Hora& h);      // "hh:nn:ss"
std::string formatarMilhar(std::int64_t n);        // formato ",0": 1234 -> "1.234"
std::string formatarDataExtenso(const Data& d);    // "5 de março de 2020" (windows-1252)

// Até 15 algarismos significativos, sem zeros à direita, vírgula decimal; notação
// científica ("1E20", "1,5E-7") a partir do expoente 15 ou abaixo de 0,00001.
std::string formatarNumero(double numero);

// Leitura de inteiro com separadores de milhar ("1.234" -> 1234); vazio ou inválido: nada.
std::optional<std::int64_t> lerInteiroComMilhar(std::string_view texto);

}  // namespace orbe::regional
