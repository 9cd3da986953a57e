#include "tests/apoio/sonda_teste.h"

#include <ostream>
#include <utility>

#include "base/caminho_utf8.h"

namespace orbe::teste {

using sistema::Operacao;

std::string nomeDaOperacao(Operacao operacao) {
    switch (operacao) {
        case Operacao::abrir: return "abrir";
        case Operacao::ler: return "ler";
        case Operacao::criar: return "criar";
        case Operacao::escrever: return "escrever";
        case Operacao::forcar: return "forcar";
        case Operacao::renomear: return "renomear";
        case Operacao::sincronizarPasta: return "sincronizarPasta";
        case Operacao::apagar: return "apagar";
        case Operacao::consultar: return "consultar";
        case Operacao::listar: return "listar";
        case Operacao::travar: return "travar";
    }
    return "?";
}

void SondaTeste::falharNa(Operacao operacao, int n, std::error_code erro, Filtro filtro) {
    std::lock_guard trava(mutex_);
    regras_.push_back({operacao, n, false, erro, {}, std::move(filtro)});
}

void SondaTeste::falharDesde(Operacao operacao, int n, std::error_code erro, Filtro filtro) {
    std::lock_guard trava(mutex_);
    regras_.push_back({operacao, n, true, erro, {}, std::move(filtro)});
}

void SondaTeste::aoChegar(Operacao operacao, int n, std::function<void()> acao, Filtro filtro) {
    std::lock_guard trava(mutex_);
    regras_.push_back({operacao, n, false, {}, std::move(acao), std::move(filtro)});
}

std::vector<ChamadaSistema> SondaTeste::chamadas() const {
    std::lock_guard trava(mutex_);
    return chamadas_;
}

std::vector<Operacao> SondaTeste::operacoes(const Filtro& filtro) const {
    std::lock_guard trava(mutex_);
    std::vector<Operacao> ops;
    for (const auto& c : chamadas_)
        if (!filtro || filtro(c.caminho)) ops.push_back(c.operacao);
    return ops;
}

int SondaTeste::quantas(Operacao operacao, const Filtro& filtro) const {
    int n = 0;
    for (Operacao op : operacoes(filtro))
        if (op == operacao) ++n;
    return n;
}

std::error_code SondaTeste::antes(Operacao operacao, const std::filesystem::path& caminho) {
    std::function<void()> acao;
    std::error_code erro;
    {
        std::lock_guard trava(mutex_);
        chamadas_.push_back({operacao, caminho});
        for (Regra& regra : regras_) {
            if (regra.operacao != operacao || (regra.filtro && !regra.filtro(caminho))) continue;
            const int vez = ++regra.vistas;
            const bool vale = regra.daiEmDiante ? vez >= regra.primeira : vez == regra.primeira;
            if (!vale) continue;
            if (regra.acao) acao = std::exchange(regra.acao, {});
            else if (!erro) erro = regra.erro;
        }
    }
    // Fora da trava: a ação pode mexer em arquivos, e a camada não chama a sonda de dentro dela.
    if (acao) acao();
    return erro;
}

SondaTeste::Filtro comNome(std::string nome) {
    return [nome = std::move(nome)](const std::filesystem::path& caminho) {
        return sistema::utf8DoCaminho(caminho.filename()) == nome;
    };
}

SondaTeste::Filtro comExtensao(std::string extensao) {
    return [extensao = std::move(extensao)](const std::filesystem::path& caminho) {
        return sistema::utf8DoCaminho(caminho.extension()) == extensao;
    };
}

}  // namespace orbe::teste

namespace orbe::sistema {
void PrintTo(Operacao operacao, std::ostream* saida) { *saida << teste::nomeDaOperacao(operacao); }
}  // namespace orbe::sistema
