#include "results/gravacao_criticas.h"

#include <utility>

#include "base/erro.h"

namespace orbe {

namespace {

constexpr std::size_t kTrecho = 64 * 1024;

[[noreturn]] void falharGravacao(const std::filesystem::path& caminho, std::error_code erro) {
    throw Erro("Não foi possível gravar o arquivo \"" + caminho.string() + "\": " + sistema::motivoEmPortugues(erro) +
               ".");
}

}  // namespace

GravacaoCriticas::GravacaoCriticas(std::filesystem::path destino, Codificacao codificacao)
    : destino_(std::move(destino)), codificacao_(codificacao) {}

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
    if (!erro_) {
        // Criado só agora: uma pasta sem críticas não ganha temporário nenhum.
        if (!temporario_) {
            temporario_ = criarTemporarioAoLado(destino_);
            erro_ = temporario_->erro();
        }
        if (!erro_) erro_ = temporario_->acrescentar(codificarTrecho(trecho_, codificacao_, convertido_));
    }
    trecho_.clear();
}

void GravacaoCriticas::concluir(const std::array<std::string, kLinhasCabecalhoCriticas>& cabecalho) {
    descarregar();
    if (erro_) falharGravacao(destino_, erro_);
    std::vector<std::string> inicio(cabecalho.begin(), cabecalho.end());
    inicio.insert(inicio.end(), doCabecalho_.begin(), doCabecalho_.end());
    gravarArquivoAtomico(destino_, [&](const sistema::EscreverParte& escrever) {
        escrever(codificarLinhas(inicio, codificacao_));
        if (!temporario_) return;
        if (const std::error_code erro = temporario_->lerTudo(escrever)) falharGravacao(destino_, erro);
    });
    temporario_.reset();
}

}  // namespace orbe
