#pragma once
// Os núcleos da execução: blocos entregues em ordem são validados por várias threads e
// devolvidos na mesma ordem. Com um núcleo não há thread nenhuma: cada bloco é validado na
// entrega, na thread de quem entrega (a execução de referência).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "run/bloco_linhas.h"

namespace orbe {

class EquipeNucleos {
public:
    // tarefa(bloco, núcleo): núcleo de 0 a nucleos-1, o estado próprio de cada thread.
    using Tarefa = std::function<void(BlocoLinhas&, int nucleo)>;

    EquipeNucleos(int nucleos, Tarefa tarefa);
    // Para as threads (o que estava em curso termina; o resto não começa) e espera por elas.
    ~EquipeNucleos();
    EquipeNucleos(const EquipeNucleos&) = delete;
    EquipeNucleos& operator=(const EquipeNucleos&) = delete;

    int nucleos() const { return nucleos_; }
    // Quantos blocos entregues ainda não foram recebidos.
    std::size_t emCurso() const;
    void entregar(std::unique_ptr<BlocoLinhas> bloco);
    // O bloco mais antigo, já validado; nulo se não há nenhum, ou se esperar é falso e ele ainda
    // não está pronto. Um erro inesperado da tarefa é relançado aqui.
    std::unique_ptr<BlocoLinhas> receber(bool esperar);

private:
    struct Vaga {
        std::unique_ptr<BlocoLinhas> bloco;
        bool tomado = false;
        bool pronto = false;
        std::exception_ptr erro;
    };

    void trabalhar(int nucleo);
    void pararTodas();
    void executar(Vaga& vaga, int nucleo);

    int nucleos_;
    Tarefa tarefa_;
    mutable std::mutex mutex_;
    std::condition_variable haTrabalho_;
    std::condition_variable haPronto_;
    std::deque<Vaga> fila_;  // em ordem de entrega; deque: as vagas não mudam de lugar
    bool parar_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace orbe
