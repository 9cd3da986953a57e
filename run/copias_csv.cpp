#include "run/copias_csv.h"

#include <algorithm>
#include <set>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/short_string.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"

namespace orbe {

std::string limparNomePlanilha(std::string_view nome) {
    static constexpr std::string_view kProibidos = "><:\"/\\|?*%";
    const ShortString curto(nome);  // o nome passa por texto curto antes da limpeza
    std::string limpo;
    for (char c : curto.view())
        if (kProibidos.find(c) == std::string_view::npos) limpo += c;
    return limpo;
}

std::string nomeCsvPrimeiraPlanilha(std::string_view codigoAeroporto, std::string_view parteAno,
                                    std::string_view parteMes) {
    std::string nome(codigoAeroporto);
    nome += '_';
    nome += parteAno;
    nome += "_ ";
    nome += parteMes;
    nome += "_RESULTADOVRT.csv";
    return nome;
}

std::filesystem::path destinoCsvPrimeiraPlanilha(const std::filesystem::path& pastaPrograma,
                                                 std::string_view codigoAeroporto, std::string_view parteAno,
                                                 std::string_view parteMes) {
    return arquivoNaPasta(pastaPrograma, nomeCsvPrimeiraPlanilha(codigoAeroporto, parteAno, parteMes),
                          codigoAeroporto);
}

namespace {

// O nome limpo da planilha i (da segunda em diante) sem ".csv"; lança orbe::Erro quando ele
// não serve para nome de arquivo (vazio, "." ou "..", caractere de controle).
std::string baseDaCopia(const planilha::PastaTrabalho& pasta, int indice) {
    const std::string nome = pasta.nomePlanilha(indice);
    const std::string limpo = limparNomePlanilha(nome);
    if (limpo.empty() || limpo == "." || limpo == ".." || temCaractereDeControle(limpo))
        throw Erro("O nome da planilha \"" + utf8DeWin1252(controlesVisiveis(nome)) +
                   "\" não serve para nome de arquivo na pasta do programa (vazio, \".\" ou \"..\", ou com "
                   "quebra de linha ou outro caractere de controle): mude o nome da planilha e valide de novo.");
    return limpo;
}

}  // namespace

// Os nomes que o formato dá ficam; quando dois dariam o mesmo arquivo (também só por
// maiúsculas, como num sistema que não as distingue), o seguinte ganha " (2)", " (3)"...,
// sem tomar o nome que o formato dá a outra planilha.
std::vector<std::filesystem::path> destinosCopiasCsv(const planilha::PastaTrabalho& pasta,
                                                     const std::filesystem::path& pastaPrograma,
                                                     std::string_view codigoAeroporto,
                                                     std::string_view parteAno, std::string_view parteMes) {
    const int quantidade = pasta.quantidadePlanilhas();
    std::vector<std::string> bases;  // sem ".csv"
    std::set<std::string> doFormato;
    for (int i = 1; i <= quantidade; ++i) {
        std::string base = i == 1 ? nomeCsvPrimeiraPlanilha(codigoAeroporto, parteAno, parteMes) : baseDaCopia(pasta, i);
        if (i == 1) base.resize(base.size() - 4);
        doFormato.insert(minusculasWin1252(base));
        bases.push_back(std::move(base));
    }
    std::vector<std::filesystem::path> destinos;
    std::set<std::string> usados;
    for (std::string& base : bases) {
        std::string nome = base;
        for (int n = 2; usados.count(minusculasWin1252(nome)) != 0; ++n) {
            nome = base + " (" + std::to_string(n) + ")";
            if (doFormato.count(minusculasWin1252(nome)) != 0) nome = base;  // de outra planilha: o próximo
        }
        usados.insert(minusculasWin1252(nome));
        destinos.push_back(arquivoNaPasta(pastaPrograma, nome + ".csv", codigoAeroporto));
    }
    return destinos;
}

std::filesystem::path salvarCopiasCsv(planilha::PastaTrabalho& pasta,
                                      const std::vector<std::filesystem::path>& destinos) {
    for (std::size_t i = 0; i < destinos.size(); ++i) pasta.salvarCsv(static_cast<int>(i) + 1, destinos[i]);
    return destinos.empty() ? std::filesystem::path() : destinos.back();
}

}  // namespace orbe
