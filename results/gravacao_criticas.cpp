#include "results/gravacao_criticas.h"

#include <memory>
#include <utility>

#include "base/erro.h"

namespace orbe {

namespace {

constexpr std::size_t kTrecho = 64 * 1024;

}  // namespace

GravacaoCriticas::GravacaoCriticas(std::filesystem::path destino, Codificacao codificacao, sistema::Sonda* sonda)
    : destino_(std::move(destino)), codificacao_(codificacao), sonda_(sonda) {}

void GravacaoCriticas::acrescentarDoCabecalho(std::string registro) { doCabecalho_.push_back(std::move(registro)); }

void GravacaoCriticas::acrescentar(std::string_view registro) {
    trecho_ += registro;
    trecho_ += "\r\n";
    if (trecho_.size() >= kTrecho) descarregar();
}

void GravacaoCriticas::acrescentar(const RegistroCritica& registro) {
    acrescentarLinhaCritica(trecho_, registro);
    trecho_ += "\r\n";
    if (trecho_.size() >= kTrecho) descarregar();
}

void GravacaoCriticas::descarregar() {
    if (trecho_.empty()) return;
    // Depois da primeira falha nada mais é gravado (nem guardado): o erro sai em concluir.
    if (!falha_) {
        try {
            // Criado só agora: uma pasta sem críticas não ganha temporário nenhum.
            if (!registros_) registros_.emplace(destino_, OpcoesGravacao{.sonda = sonda_});
            registros_->escrever(codificarTrecho(trecho_, codificacao_, convertido_));
        } catch (const Erro& e) {
            falha_ = e.what();
            registros_.reset();
        }
    }
    trecho_.clear();
}

void GravacaoCriticas::concluir(const std::array<std::string, kLinhasCabecalhoCriticas>& cabecalho) {
    descarregar();
    if (falha_) throw Erro(*falha_);
    std::vector<std::string> inicio(cabecalho.begin(), cabecalho.end());
    inicio.insert(inicio.end(), doCabecalho_.begin(), doCabecalho_.end());
    GravacaoAtomica arquivo(destino_, {.sonda = sonda_});
    arquivo.escrever(codificarLinhas(inicio, codificacao_));
    if (registros_) {
        std::unique_ptr<char[]> bloco(new char[kTrecho]);
        for (std::uint64_t posicao = 0;;) {
            const std::size_t lidos = registros_->lerDeVolta(posicao, bloco.get(), kTrecho);
            if (lidos == 0) break;
            arquivo.escrever(std::string_view(bloco.get(), lidos));
            posicao += lidos;
        }
    }
    arquivo.concluir();
    registros_.reset();
}

}  // namespace orbe
