#include "sheet/pasta_trabalho.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/sistema.h"
#include "ods/ods_pasta.h"
#include "xls/xls_arquivo_composto.h"
#include "xls/xls_pasta.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_pasta.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

// Até 15 algarismos significativos, sem zeros à direita, vírgula decimal; notação
// científica ("1E20", "1,5E-7") a partir do expoente 15 ou abaixo de 0,00001.
std::string textoDeNumero(double numero) {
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

// Só hora quando o número de série não chega a um dia; a hora vai ao milissegundo
// mais próximo e aparece até o segundo.
std::string textoDeData(double serial) {
    DataHora dh = dataHoraDeSerial(serial);
    regional::Hora hora{dh.hora, dh.minuto, dh.segundo};
    if (serial >= 0 && serial < 1) return regional::formatarHoraLonga(hora);
    if (dh.hora == 0 && dh.minuto == 0 && dh.segundo == 0 && dh.milissegundo == 0)
        return regional::formatarData(dh.data);
    return regional::formatarData(dh.data) + " " + regional::formatarHoraLonga(hora);
}

enum class TipoConteudo { Ilegivel, Vazio, Zip, Composto, Outro };

TipoConteudo tipoPeloConteudo(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) return TipoConteudo::Ilegivel;
    std::array<unsigned char, 8> inicio{};
    entrada.read(reinterpret_cast<char*>(inicio.data()), inicio.size());
    auto lidos = entrada.gcount();
    if (lidos == 0) return TipoConteudo::Vazio;
    if (lidos >= 4 && inicio[0] == 'P' && inicio[1] == 'K') return TipoConteudo::Zip;
    if (lidos == 8 && inicio == kAssinaturaComposto) return TipoConteudo::Composto;
    return TipoConteudo::Outro;
}

bool ehPacoteOds(ArquivoZip& zip) {
    static const std::string kTipoOds = "application/vnd.oasis.opendocument.spreadsheet";
    if (zip.contem("mimetype")) {
        std::string tipo = zip.lerParte("mimetype", 1024);
        while (!tipo.empty() && (tipo.back() == '\n' || tipo.back() == '\r' || tipo.back() == ' '))
            tipo.pop_back();
        return tipo == kTipoOds;
    }
    if (!zip.contem("content.xml") || !zip.contem("META-INF/manifest.xml")) return false;
    std::string manifesto = zip.lerParte("META-INF/manifest.xml", 4u << 20);
    return manifesto.find("\"" + kTipoOds + "\"") != std::string::npos;
}

// .xlsb: a parte de nome comum ou a que as relações apontam, em registros binários.
bool pastaBinaria(ArquivoZip& zip) {
    if (zip.contem("xl/workbook.bin")) return true;
    try {
        const std::string parte = partePastaXlsx(zip);
        return parte.ends_with(".bin") && zip.contem(parte);
    } catch (const Erro&) {
        return false;
    }
}

std::unique_ptr<PastaTrabalho> abrirPeloZip(const std::filesystem::path& caminho) {
    bool xlsx = false;
    bool ods = false;
    bool binaria = false;
    {
        ArquivoZip zip(caminho);
        xlsx = contemPastaXlsx(zip);
        ods = !xlsx && ehPacoteOds(zip);
        binaria = !xlsx && !ods && pastaBinaria(zip);
    }
    if (xlsx) return abrirXlsx(caminho);
    if (ods) return abrirOds(caminho);
    if (binaria)
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "pastas binárias (.xlsb) não são lidas; salve como .xlsx"));
    throw Erro(mensagemNaoEPastaTrabalho(caminho, "o pacote zip não contém uma pasta de trabalho"));
}

std::unique_ptr<PastaTrabalho> abrirPeloComposto(const std::filesystem::path& caminho) {
    ArquivoComposto composto(caminho);
    if (composto.contemFluxo("EncryptionInfo") || composto.contemFluxo("EncryptedPackage"))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "a pasta de trabalho está protegida por senha"));
    if (!composto.contemFluxo("Workbook") && !composto.contemFluxo("Book"))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo não contém uma pasta de trabalho"));
    return abrirXls(caminho, composto);
}

}  // namespace

std::string paraTexto(const ValorCelula& valor) {
    switch (valor.tipo) {
        case ValorCelula::Tipo::Vazio: return {};
        case ValorCelula::Tipo::Numero: return textoDeNumero(valor.numero);
        case ValorCelula::Tipo::Data: return textoDeData(valor.numero);
        case ValorCelula::Tipo::Logico: return valor.logico ? "True" : "False";
        case ValorCelula::Tipo::Texto:
        case ValorCelula::Tipo::Erro: return valor.texto;
    }
    return {};
}

std::string PastaTrabalho::nomePlanilhaUtf8(int indice) const { return utf8DeWin1252(nomePlanilha(indice)); }

std::string referenciaCelula(int linha, int coluna) {
    std::string letras;
    for (int c = coluna; c > 0; c = (c - 1) / 26) letras.insert(letras.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letras + std::to_string(linha);
}

std::unique_ptr<PastaTrabalho> abrirPastaTrabalho(const std::filesystem::path& caminho) {
    std::error_code erro;
    if (std::filesystem::is_directory(caminho, erro))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "o caminho é uma pasta"));
    if (!std::filesystem::exists(caminho, erro))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo não existe"));
    // Um FIFO prenderia a leitura para sempre, e um dispositivo não tem fim.
    if (const auto especial = sistema::conferirArquivoComum(caminho); sistema::ehArquivoEspecial(especial))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, sistema::motivoEmPortugues(especial)));
    switch (tipoPeloConteudo(caminho)) {
        case TipoConteudo::Zip: return abrirPeloZip(caminho);
        case TipoConteudo::Composto: return abrirPeloComposto(caminho);
        case TipoConteudo::Vazio:
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo está vazio"));
        case TipoConteudo::Ilegivel:
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "não foi possível abrir o arquivo para leitura"));
        case TipoConteudo::Outro: break;
    }
    throw Erro(mensagemNaoEPastaTrabalho(caminho, "o conteúdo não é de uma pasta de trabalho"));
}

}  // namespace orbe::planilha
