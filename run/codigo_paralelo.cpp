#include "run/codigo_paralelo.h"

#include <system_error>
#include <utility>

#include "results/codigo_validacao.h"
#include "rules/resumo_md5.h"

namespace orbe {

CodigoEmParalelo::CodigoEmParalelo(const sistema::ArquivoLeitura& planilha, std::filesystem::path nome,
                                   bool emParalelo)
    : planilha_(planilha), nome_(std::move(nome)) {
    if (!emParalelo) return;
    try {
        thread_ = std::jthread([this](std::stop_token parar) { calcular(std::move(parar)); });
    } catch (const std::system_error&) {
        // Sem recursos para a thread: calculado no pedido.
    }
}

void CodigoEmParalelo::calcular(std::stop_token parar) {
    try {
        codigo_ = chaveRecibo(planilha_, nome_, std::move(parar)).str();
    } catch (const ResumoInterrompido&) {
        // ninguém vai pedir
    } catch (...) {
        // Entregue a quem pedir o código; com críticas ninguém pede, como no cálculo na hora.
        erro_ = std::current_exception();
    }
}

std::string CodigoEmParalelo::codigo() {
    if (thread_.joinable()) thread_.join();
    // Sem thread, ou pedido depois de desistir: na hora.
    if (!codigo_ && !erro_) calcular({});
    if (erro_) std::rethrow_exception(erro_);
    return *codigo_;
}

void CodigoEmParalelo::desistir() { thread_.request_stop(); }

}  // namespace orbe
