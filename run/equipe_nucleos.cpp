/*
 * Runs a task over blocks on several threads and hands the blocks back in delivery order. entregar
 * appends a slot to the queue, a thread in trabalhar takes the oldest untaken one, and receber
 * removes only the front slot once it is ready. The mutex guards the queue and the slot flags but
 * is released while the task runs.
 */
#include "run/equipe_nucleos.h"

#include <system_error>
#include <utility>

namespace orbe {

EquipeNucleos::EquipeNucleos(int nucleos, Tarefa tarefa) : nucleos_(nucleos < 1 ? 1 : nucleos), tarefa_(std::move(tarefa)) {
    if (nucleos_ == 1) return;
    threads_.reserve(static_cast<std::size_t>(nucleos_));
    try {
        for (int n = 0; n < nucleos_; ++n) threads_.emplace_back([this, n] { trabalhar(n); });
    } catch (const std::system_error&) {
        // Sem recursos para mais threads (pouca memória): valida com as que começaram, ou
        // sem nenhuma, na thread de quem entrega.
        if (threads_.empty()) nucleos_ = 1;
    } catch (...) {
        pararTodas();  // as que já começaram param antes de a exceção sair
        throw;
    }
}

EquipeNucleos::~EquipeNucleos() { pararTodas(); }

void EquipeNucleos::pararTodas() {
    {
        // Set under the mutex, so a thread between testing the condition and falling asleep cannot
        // miss the wake-up and hang the join.
        std::lock_guard trava(mutex_);
        parar_ = true;
    }
    haTrabalho_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

std::size_t EquipeNucleos::emCurso() const {
    std::lock_guard trava(mutex_);
    return fila_.size();
}

void EquipeNucleos::executar(Vaga& vaga, int nucleo) {
    try {
        tarefa_(*vaga.bloco, nucleo);
    } catch (...) {
        // Kept for receber to rethrow; an exception escaping a thread's function would terminate
        // the process.
        vaga.erro = std::current_exception();
    }
}

void EquipeNucleos::entregar(std::unique_ptr<BlocoLinhas> bloco) {
    std::unique_lock trava(mutex_);
    Vaga& vaga = fila_.emplace_back();
    vaga.bloco = std::move(bloco);
    if (threads_.empty()) {
        trava.unlock();
        executar(vaga, 0);
        vaga.pronto = true;
        return;
    }
    trava.unlock();
    haTrabalho_.notify_one();
}

std::unique_ptr<BlocoLinhas> EquipeNucleos::receber(bool esperar) {
    std::unique_lock trava(mutex_);
    if (fila_.empty()) return nullptr;
    if (esperar) haPronto_.wait(trava, [this] { return fila_.front().pronto; });
    if (!fila_.front().pronto) return nullptr;
    // Removed before the rethrow, so a failed block does not hold up the next call.
    Vaga vaga = std::move(fila_.front());
    fila_.pop_front();
    trava.unlock();
    if (vaga.erro) std::rethrow_exception(vaga.erro);
    return std::move(vaga.bloco);
}

void EquipeNucleos::trabalhar(int nucleo) {
    std::unique_lock trava(mutex_);
    for (;;) {
        Vaga* vaga = nullptr;
        haTrabalho_.wait(trava, [&] {
            if (parar_) return true;
            for (Vaga& v : fila_)
                if (!v.tomado) {
                    vaga = &v;
                    return true;
                }
            return false;
        });
        if (parar_) return;
        // Marked before unlocking, so no other thread takes it. The pointer stays valid meanwhile:
        // receber removes only ready slots.
        vaga->tomado = true;
        trava.unlock();
        executar(*vaga, nucleo);
        trava.lock();
        vaga->pronto = true;
        // If the second block finishes before the first, the receiver wakes, sees the front
        // unready and waits again.
        haPronto_.notify_all();
    }
}

}  // namespace orbe
