#include "base/nomes_arquivos.h"

#include <algorithm>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "base/texto_util.h"

namespace orbe::nomes {

namespace {

constexpr std::string_view kSufixoTemporario = ".orbe.tmp";
constexpr std::size_t kDigitosSorteio = 16;
// O nome do temporário cabe nos 255 bytes de um nome de arquivo mesmo com um destino longo.
constexpr std::size_t kMaiorParteDoNome = 200;
constexpr std::string_view kSufixoTrava = ".trava";

std::filesystem::path deUtf8(std::string_view nome) { return sistema::caminhoDeUtf8(nome); }

std::string utf8DoNome(const std::filesystem::path& caminho) { return sistema::utf8DoCaminho(caminho.filename()); }

bool separador(char c) { return c == '/' || c == '\\' || c == '\0'; }

// Corta no máximo `limite` bytes sem partir um caractere UTF-8.
std::string_view cortarUtf8(std::string_view texto, std::size_t limite) {
    if (texto.size() <= limite) return texto;
    std::size_t fim = limite;
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
    return texto.substr(0, fim);
}

bool soDigitos(std::string_view t, std::size_t minimo, std::size_t maximo) {
    return t.size() >= minimo && t.size() <= maximo &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool soHexadecimais(std::string_view t, std::size_t quantos) {
    return t.size() == quantos && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool terminaSemCaixa(std::string_view texto, std::string_view fim) {
    if (texto.size() < fim.size()) return false;
    // `fim` vem em minúsculas; o texto, em qualquer caixa.
    return std::equal(fim.begin(), fim.end(), texto.end() - static_cast<std::ptrdiff_t>(fim.size()),
                      [](char f, char t) { return (t >= 'A' && t <= 'Z' ? t - 'A' + 'a' : t) == f; });
}

// Os nomes das versões anteriores não tinham marca própria: só contam quando o nome dentro
// deles é de um arquivo que o programa grava.
bool nomeDeArquivoDoPrograma(std::string_view nome) {
    for (std::string_view ext : {".vrt", ".html", ".csv", ".jpg", ".dll", ".xlsx"})
        if (terminaSemCaixa(nome, ext)) return true;
    return false;
}

// ".NOME.tmpXXXXXXXX", ".NOME.N.linhas.tmp", ".NOME.N.csv.tmp" e ".NOME.N.tmp".
bool ehTemporarioAntigo(std::string_view nome) {
    nome.remove_prefix(1);
    if (const auto p = nome.rfind(".tmp"); p != std::string_view::npos && p + 12 == nome.size() &&
                                           soHexadecimais(nome.substr(p + 4), 8))
        return nomeDeArquivoDoPrograma(nome.substr(0, p));
    for (std::string_view sufixo : {".linhas.tmp", ".csv.tmp", ".tmp"}) {
        if (!nome.ends_with(sufixo)) continue;
        std::string_view resto = nome.substr(0, nome.size() - sufixo.size());
        const auto ponto = resto.rfind('.');
        if (ponto == std::string_view::npos || !soDigitos(resto.substr(ponto + 1), 1, 6)) continue;
        if (nomeDeArquivoDoPrograma(resto.substr(0, ponto))) return true;
    }
    return false;
}

}  // namespace

std::filesystem::path arquivoAeroporto(const std::filesystem::path& pastaPrograma) {
    return pastaPrograma / "vrt.dll";
}

std::string_view nomeLista(Lista lista) {
    switch (lista) {
        case Lista::empresas: return "vrt1.dll";
        case Lista::unidades: return "vrt2.dll";
        case Lista::paises: return "vrt3.dll";
        case Lista::classificacao: return "vrt4.dll";
    }
    return "vrt4.dll";
}

std::filesystem::path lista(const std::filesystem::path& pastaPrograma, Lista qual) {
    return pastaPrograma / deUtf8(nomeLista(qual));
}

std::filesystem::path manifestoListas(const std::filesystem::path& pastaDoPacote) {
    return pastaDoPacote / deUtf8(kManifestoListas);
}

std::filesystem::path listasConferidas(const std::filesystem::path& pastaPrograma) {
    return pastaPrograma / ".orbe-listas-conferidas";
}

std::filesystem::path arquivoNaPasta(const std::filesystem::path& pastaPrograma, std::string_view nomeArquivo,
                                     std::string_view codigoAeroporto) {
    const bool simples = !nomeArquivo.empty() && nomeArquivo != "." && nomeArquivo != ".." &&
                         std::none_of(nomeArquivo.begin(), nomeArquivo.end(), separador) &&
                         !temCaractereDeControle(nomeArquivo);
    if (!simples)
        throw Erro("O código do aeroporto \"" + utf8DeWin1252(controlesVisiveis(codigoAeroporto)) +
                   "\" não serve para nome de arquivo na pasta do programa (" +
                   utf8DeWin1252(controlesVisiveis(nomeArquivo)) + ").");
    return pastaPrograma / deUtf8(utf8DeWin1252(nomeArquivo));
}

std::filesystem::path arquivoCriticas(const std::filesystem::path& pastaPrograma, std::string_view codigoAeroporto,
                                      const MesReferencia& mes) {
    return arquivoNaPasta(pastaPrograma, std::string(codigoAeroporto) + mes.anoMes() + ".vrt", codigoAeroporto);
}

std::filesystem::path relatorio(const std::filesystem::path& pastaPrograma, std::string_view codigoAeroporto,
                                const MesReferencia& mes) {
    return arquivoNaPasta(pastaPrograma, std::string(codigoAeroporto) + "hvl" + mes.semBarras() + ".html",
                          codigoAeroporto);
}

std::filesystem::path logotipo(const std::filesystem::path& pastaPrograma) { return pastaPrograma / deUtf8(kLogotipo); }

std::filesystem::path preferenciasJanela(const std::filesystem::path& pastaPrograma) {
    return pastaPrograma / deUtf8(kPreferenciasJanela);
}

std::string nomeCopiaCsvPrimeiraPlanilha(std::string_view codigoAeroporto, const MesReferencia& mes) {
    std::string nome(codigoAeroporto);
    nome += '_';
    nome += mes.parteAno();
    nome += "_ ";
    nome += mes.parteMes();
    nome += "_RESULTADOVRT";
    nome += kExtensaoCsv;
    return nome;
}

std::filesystem::path copiaCsvPrimeiraPlanilha(const std::filesystem::path& pastaPrograma,
                                               std::string_view codigoAeroporto, const MesReferencia& mes) {
    return arquivoNaPasta(pastaPrograma, nomeCopiaCsvPrimeiraPlanilha(codigoAeroporto, mes), codigoAeroporto);
}

std::filesystem::path copiaCsv(const std::filesystem::path& pastaPrograma, std::string_view nomeUtf8) {
    return pastaPrograma / deUtf8(std::string(nomeUtf8) + std::string(kExtensaoCsv));
}

std::filesystem::path travaExecucao(const std::filesystem::path& arquivoCriticas) {
    // Por partes: "literal" + std::string dá um -Wrestrict falso no GCC 12 com -O3.
    std::string nome(1, '.');
    nome += utf8DoNome(arquivoCriticas);
    nome += kSufixoTrava;
    return arquivoCriticas.parent_path() / deUtf8(nome);
}

bool ehTravaExecucao(std::string_view nome) {
    return nome.size() > 1 && nome[0] == '.' && nome.ends_with(".vrt.trava");
}

std::filesystem::path temporario(const std::filesystem::path& destino, std::uint64_t valor) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    const std::string nome = utf8DoNome(destino);
    std::string temporario = ".";
    temporario += cortarUtf8(nome, kMaiorParteDoNome);
    temporario += '.';
    for (std::size_t i = 0; i < kDigitosSorteio; ++i) temporario += kDigitos[(valor >> (i * 4)) & 0xF];
    temporario += kSufixoTemporario;
    return destino.parent_path() / deUtf8(temporario);
}

bool ehTemporario(std::string_view nome) {
    if (nome.size() < 2 || nome[0] != '.') return false;
    if (nome.ends_with(kSufixoTemporario)) {
        const std::string_view resto = nome.substr(0, nome.size() - kSufixoTemporario.size());
        return resto.size() > kDigitosSorteio + 1 && resto[resto.size() - kDigitosSorteio - 1] == '.' &&
               soHexadecimais(resto.substr(resto.size() - kDigitosSorteio), kDigitosSorteio);
    }
    return ehTemporarioAntigo(nome);
}

}  // namespace orbe::nomes
