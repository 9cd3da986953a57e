#include "run/bloco_linhas.h"

#include <algorithm>

namespace orbe {

void BlocoLinhas::reiniciar(int primeiraLinha, int colunas) {
    primeira_ = primeiraLinha;
    colunas_ = colunas;
    textos_.clear();
    fins_.clear();
    inicioLinha_.clear();
    falhas_.clear();
    criticas.clear();
    criticasPorLinha.clear();
    linhaDoErro = 0;
    erro = nullptr;
}

void BlocoLinhas::comecarLinha() { inicioLinha_.push_back(static_cast<std::uint32_t>(fins_.size())); }

void BlocoLinhas::acrescentarTexto(std::string_view texto) {
    textos_.append(texto);
    fins_.push_back(static_cast<std::uint32_t>(textos_.size()));
}

void BlocoLinhas::falhaNaLeitura(std::exception_ptr falha) {
    const std::size_t lidas = fins_.size() - inicioLinha_.back();
    falhas_.push_back({ultima(), static_cast<int>(lidas) + 1, std::move(falha)});
    acrescentarTexto({});
}

std::string_view BlocoLinhas::texto(int linha, int coluna) const {
    const std::size_t indice = static_cast<std::size_t>(linha - primeira_);
    const std::uint32_t inicio = inicioLinha_[indice];
    const std::uint32_t fimLinha =
        indice + 1 < inicioLinha_.size() ? inicioLinha_[indice + 1] : static_cast<std::uint32_t>(fins_.size());
    const std::uint32_t k = inicio + static_cast<std::uint32_t>(coluna - 1);
    if (coluna < 1 || coluna > colunas_ || k >= fimLinha) return {};
    if (!falhas_.empty()) {
        const auto falha = std::find_if(falhas_.begin(), falhas_.end(),
                                        [&](const Falha& f) { return f.linha == linha && f.coluna == coluna; });
        if (falha != falhas_.end()) std::rethrow_exception(falha->erro);
    }
    const std::uint32_t comeco = k == 0 ? 0 : fins_[k - 1];
    return std::string_view(textos_).substr(comeco, fins_[k] - comeco);
}

}  // namespace orbe
