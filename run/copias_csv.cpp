#include "run/copias_csv.h"

#include <algorithm>

#include "base/short_string.h"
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

std::vector<std::filesystem::path> destinosCopiasCsv(const planilha::PastaTrabalho& pasta,
                                                     const std::filesystem::path& pastaPrograma,
                                                     std::string_view codigoAeroporto,
                                                     std::string_view parteAno, std::string_view parteMes) {
    std::vector<std::filesystem::path> destinos;
    const int quantidade = pasta.quantidadePlanilhas();
    for (int i = 1; i <= quantidade; ++i) {
        destinos.push_back(i == 1 ? destinoCsvPrimeiraPlanilha(pastaPrograma, codigoAeroporto, parteAno, parteMes)
                                  : arquivoNaPasta(pastaPrograma, limparNomePlanilha(pasta.nomePlanilha(i)) + ".csv",
                                                   codigoAeroporto));
    }
    return destinos;
}

std::filesystem::path salvarCopiasCsv(planilha::PastaTrabalho& pasta,
                                      const std::vector<std::filesystem::path>& destinos) {
    for (std::size_t i = 0; i < destinos.size(); ++i) pasta.salvarCsv(static_cast<int>(i) + 1, destinos[i]);
    return destinos.empty() ? std::filesystem::path() : destinos.back();
}

}  // namespace orbe
