#include "run/copias_csv.h"

#include <algorithm>
#include <set>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/nomes_arquivos.h"
#include "base/short_string.h"
#include "base/sistema.h"
#include "base/texto_util.h"

namespace orbe {

std::string limparNomePlanilha(std::string_view nome) {
    static constexpr std::string_view kProibidos = "><:\"/\\|?*%";
    const ShortString curto(nome);  // o nome passa por texto curto antes da limpeza
    std::string limpo;
    for (char c : curto.view())
        if (kProibidos.find(c) == std::string_view::npos) limpo += c;
    return limpo;
}

std::string limparNomePlanilhaUtf8(std::string_view nome) {
    static constexpr std::string_view kProibidos = "><:\"/\\|?*%";
    std::string limpo;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < nome.size(); ++i) {
        const auto b = static_cast<unsigned char>(nome[i]);
        // Conta caracteres, não bytes: 255 como o texto curto dava ao nome em windows-1252.
        if ((b & 0xC0) != 0x80 && ++caracteres > ShortString::kMaximo) break;
        if (kProibidos.find(nome[i]) == std::string_view::npos) limpo += nome[i];
    }
    return limpo;
}

namespace {

bool mesmaLetraAscii(char a, char b) {
    auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return maiuscula(a) == maiuscula(b);
}

bool comecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    if (texto.size() < prefixo.size()) return false;
    for (std::size_t i = 0; i < prefixo.size(); ++i)
        if (!mesmaLetraAscii(texto[i], prefixo[i])) return false;
    return true;
}

// O radical (antes do primeiro ".", sem os brancos do fim) é um dispositivo do Windows?
bool dispositivoDoWindows(std::string_view radical) {
    for (std::string_view nome : {"CON", "PRN", "AUX", "NUL"})
        if (radical.size() == 3 && comecaSemCaixa(radical, nome)) return true;
    for (std::string_view nome : {"COM", "LPT"}) {
        if (!comecaSemCaixa(radical, nome)) continue;
        const std::string_view numero = radical.substr(3);
        if (numero.size() == 1 && numero[0] >= '0' && numero[0] <= '9') return true;
        // ¹ ² ³ em UTF-8: o Windows também os toma por algarismos aqui.
        if (numero == "\xC2\xB9" || numero == "\xC2\xB2" || numero == "\xC2\xB3") return true;
    }
    return false;
}

}  // namespace

std::string evitarNomeDeDispositivo(std::string nome) {
    std::size_t fim = std::min(nome.find('.'), nome.size());
    while (fim > 0 && nome[fim - 1] == ' ') --fim;
    if (dispositivoDoWindows(std::string_view(nome).substr(0, fim))) nome.insert(fim, 1, '_');
    return nome;
}

namespace {

// O caractere minúsculo correspondente, nas faixas que o Windows iguala sem distinguir caixa.
char32_t minuscula(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latim estendido A: pares maiúscula/minúscula, pares em 0x100–0x137 e 0x14A–0x177,
        // ímpares em 0x139–0x148 e 0x179–0x17E; 0x178 é o Ÿ.
        if (c == 0x178) return 0xFF;
        const bool paresPares = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        return paresPares ? (c % 2 == 0 ? c + 1 : c) : (c % 2 == 1 ? c + 1 : c);
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // grego
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // cirílico
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

}  // namespace

std::string chaveSemCaixa(std::string_view nome) {
    std::string chave;
    for (std::size_t i = 0; i < nome.size();) {
        const auto b0 = static_cast<unsigned char>(nome[i]);
        std::size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
        if (i + n > nome.size()) n = nome.size() - i;
        char32_t c = n == 1 ? b0 : static_cast<char32_t>(b0 & (0x7F >> n));
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(nome[i + k]) & 0x3F);
        acrescentarUtf8(chave, minuscula(c));
        i += n;
    }
    return chave;
}

namespace {

// O nome limpo da planilha i (da segunda em diante), em UTF-8, sem ".csv" e sem tomar o nome
// de um dispositivo do Windows; lança orbe::Erro
// quando ele não serve para nome de arquivo (vazio, "." ou "..", caractere de controle).
std::string baseDaCopia(const planilha::PastaTrabalho& pasta, int indice) {
    const std::string nome = pasta.nomePlanilhaUtf8(indice);
    const std::string limpo = limparNomePlanilhaUtf8(nome);
    if (limpo.empty() || limpo == "." || limpo == ".." || temCaractereDeControle(limpo))
        throw Erro("O nome da planilha \"" + controlesVisiveis(nome) +
                   "\" não serve para nome de arquivo na pasta do programa (vazio, \".\" ou \"..\", ou com "
                   "quebra de linha ou outro caractere de controle): mude o nome da planilha e valide de novo.");
    return evitarNomeDeDispositivo(limpo);
}

}  // namespace

// Os nomes que o formato dá ficam; quando dois dariam o mesmo arquivo (também só por
// maiúsculas, como num sistema que não as distingue), o seguinte ganha " (2)", " (3)"...,
// sem tomar o nome que o formato dá a outra planilha.
std::vector<std::filesystem::path> destinosCopiasCsv(const planilha::PastaTrabalho& pasta,
                                                     const std::filesystem::path& pastaPrograma,
                                                     std::string_view codigoAeroporto,
                                                     const MesReferencia& mes) {
    const int quantidade = pasta.quantidadePlanilhas();
    // A primeira vem do código (conferido por arquivoNaPasta); as outras, dos nomes em UTF-8.
    const std::filesystem::path primeira = nomes::copiaCsvPrimeiraPlanilha(pastaPrograma, codigoAeroporto, mes);
    std::vector<std::string> bases;  // em UTF-8, sem ".csv"
    std::set<std::string> doFormato;
    for (int i = 1; i <= quantidade; ++i) {
        std::string base = i == 1 ? utf8DeWin1252(nomes::nomeCopiaCsvPrimeiraPlanilha(codigoAeroporto, mes))
                                  : baseDaCopia(pasta, i);
        if (i == 1) base.resize(base.size() - nomes::kExtensaoCsv.size());
        doFormato.insert(chaveSemCaixa(base));
        bases.push_back(std::move(base));
    }
    std::vector<std::filesystem::path> destinos;
    std::set<std::string> usados;
    for (std::string& base : bases) {
        std::string nome = base;
        for (int n = 2; usados.count(chaveSemCaixa(nome)) != 0; ++n) {
            nome = base + " (" + std::to_string(n) + ")";
            if (doFormato.count(chaveSemCaixa(nome)) != 0) nome = base;  // de outra planilha: o próximo
        }
        usados.insert(chaveSemCaixa(nome));
        destinos.push_back(destinos.empty() ? primeira : nomes::copiaCsv(pastaPrograma, nome));
    }
    return destinos;
}

std::filesystem::path salvarCopiasCsv(planilha::PastaTrabalho& pasta, const std::vector<std::filesystem::path>& destinos,
                                      const std::function<bool(const std::filesystem::path&)>& primeiraAntecipada) {
    for (std::size_t i = 0; i < destinos.size(); ++i) {
        if (i == 0 && primeiraAntecipada && primeiraAntecipada(destinos[0])) continue;
        pasta.salvarCsv(static_cast<int>(i) + 1, destinos[i]);
    }
    return destinos.empty() ? std::filesystem::path() : destinos.back();
}

}  // namespace orbe
