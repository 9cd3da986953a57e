#pragma once
// A sonda dos testes: registra, em ordem, cada chamada que a camada do sistema faz, faz a n-ª
// chamada de uma operação falhar com o erro escolhido (disco cheio, erro de E/S, acesso negado,
// arquivo preso por outro programa), ou muda o mundo exatamente naquele ponto (regravar a
// planilha antes da n-ª consulta). Serve nos dois sistemas, sem root nem montagens.
//
//   SondaTeste sonda;
//   sonda.falharNa(sistema::Operacao::escrever, 2, std::errc::no_space_on_device);
//   GravacaoAtomica gravacao(destino, {.sonda = &sonda});
//   ...
//   sonda.operacoes()  // {criar, escrever, escrever, ...}

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "base/sonda_sistema.h"

namespace orbe::teste {

struct ChamadaSistema {
    sistema::Operacao operacao;
    std::filesystem::path caminho;
};

std::string nomeDaOperacao(sistema::Operacao operacao);

class SondaTeste : public sistema::Sonda {
public:
    using Filtro = std::function<bool(const std::filesystem::path&)>;

    // A n-ª chamada (1 = a primeira) de `operacao` cujo caminho passa no filtro falha com `erro`.
    void falharNa(sistema::Operacao operacao, int n, std::error_code erro, Filtro filtro = {});
    // Da n-ª em diante, todas.
    void falharDesde(sistema::Operacao operacao, int n, std::error_code erro, Filtro filtro = {});
    // Antes da n-ª chamada de `operacao` cujo caminho passa no filtro, `acao()` (uma vez).
    void aoChegar(sistema::Operacao operacao, int n, std::function<void()> acao, Filtro filtro = {});

    std::vector<ChamadaSistema> chamadas() const;
    // Só as operações, na ordem, das chamadas cujo caminho passa no filtro.
    std::vector<sistema::Operacao> operacoes(const Filtro& filtro = {}) const;
    // Quantas chamadas de `operacao` passaram pelo filtro.
    int quantas(sistema::Operacao operacao, const Filtro& filtro = {}) const;

    std::error_code antes(sistema::Operacao operacao, const std::filesystem::path& caminho) override;

private:
    struct Regra {
        sistema::Operacao operacao;
        int primeira;
        bool daiEmDiante;
        std::error_code erro;
        std::function<void()> acao;
        Filtro filtro;
        int vistas = 0;
    };

    mutable std::mutex mutex_;
    std::vector<Regra> regras_;
    std::vector<ChamadaSistema> chamadas_;
};

// Filtros prontos: o nome do arquivo é este; a extensão é esta (".csv").
SondaTeste::Filtro comNome(std::string nome);
SondaTeste::Filtro comExtensao(std::string extensao);

}  // namespace orbe::teste

// Para o gtest mostrar as sequências pelo nome.
namespace orbe::sistema {
void PrintTo(Operacao operacao, std::ostream* saida);
}
