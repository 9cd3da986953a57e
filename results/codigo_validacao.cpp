#include "results/codigo_validacao.h"

#include <utility>

#include "rules/resumo_md5.h"

namespace orbe {

namespace {

constexpr std::string_view kPrefixoCodigo = "ORBE";

bool hexadecimal(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string emMaiusculas(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) c = maiuscula(c);
    return saida;
}

// "ORBE3F2A…", sem o traço: o B e o E do prefixo são algarismos hexadecimais e vêm colados
// ao código.
bool prefixoColado(std::string_view nome, std::size_t inicio, std::size_t tamanho) {
    return tamanho == kTamanhoCodigoValidacao + 2 && inicio >= 2 &&
           emMaiusculas(nome.substr(inicio - 2, kPrefixoCodigo.size())) == kPrefixoCodigo;
}

}  // namespace

ShortString chaveRecibo(const TboHVLConcessionaria& regras, int /*i*/,
                        const std::filesystem::path& fileName) {
    return ShortString(std::string_view(regras.MD5(fileName)).substr(0, kTamanhoCodigoValidacao));
}

ShortString chaveRecibo(const sistema::ArquivoLeitura& planilha, const std::filesystem::path& nome,
                        std::stop_token parar) {
    return ShortString(
        std::string_view(resumoMd5DoArquivo(planilha, nome, std::move(parar))).substr(0, kTamanhoCodigoValidacao));
}

std::optional<std::string> codigoNoNome(std::string_view nome) {
    std::optional<std::string> achado;
    std::size_t i = 0;
    while (i < nome.size()) {
        if (!hexadecimal(nome[i])) {
            ++i;
            continue;
        }
        std::size_t fim = i;
        while (fim < nome.size() && hexadecimal(nome[fim])) ++fim;
        std::string_view trecho = nome.substr(i, fim - i);
        if (prefixoColado(nome, i, trecho.size())) trecho.remove_prefix(2);
        if (trecho.size() == kTamanhoCodigoValidacao) {
            std::string codigo = emMaiusculas(trecho);
            if (achado && *achado != codigo) return std::nullopt;
            achado = std::move(codigo);
        }
        i = fim;
    }
    return achado;
}

ConferenciaCodigo conferirCodigoDoArquivo(const std::filesystem::path& arquivo) {
    ConferenciaCodigo conferencia;
    const std::optional<std::string> doNome = codigoNoNome(sistema::utf8DoCaminho(arquivo.filename()));
    if (!doNome) return conferencia;
    conferencia.doNome = *doNome;
    conferencia.dosBytes = resumoMd5DoArquivo(arquivo).substr(0, kTamanhoCodigoValidacao);
    conferencia.resultado = conferencia.dosBytes == conferencia.doNome ? ConferenciaCodigo::Resultado::Confere
                                                                       : ConferenciaCodigo::Resultado::NaoConfere;
    return conferencia;
}

}  // namespace orbe
