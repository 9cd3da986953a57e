#pragma once
// A planilha marcada de uma execução concluída: a pasta validada lida de novo, em ordem,
// com as críticas guardadas (CriticasDaExecucao com guardarCriticas).

#include <filesystem>

#include "run/criticas_execucao.h"
#include "run/observador_execucao.h"

namespace orbe {

// Grava a planilha marcada em `destino` (.xlsx). Lança orbe::Erro quando a execução não
// concluiu, quando a planilha mudou ou sumiu depois dela (as marcas seriam de outro conteúdo),
// quando não pode ser lida ou o destino não pode ser gravado.
// Com linhaEmFoco e colunaEmFoco (a célula de uma crítica), a pasta abre nela, selecionada e
// com a nota à vista.
void gravarPlanilhaMarcada(CriticasDaExecucao& criticas, const std::filesystem::path& destino, int linhaEmFoco = 0,
                           int colunaEmFoco = 0);

// A planilha marcada dentro da execução (orbe-validar --marcar), sob a mesma trava do
// aeroporto e mês: o destino conferido antes do primeiro arquivo da execução (e os
// temporários abandonados de cópias anteriores nessa pasta apagados), a cópia gravada ao
// concluir, antes de a trava sair. As críticas seguem também para `criticas`.
class PlanilhaMarcadaNaExecucao : public ObservadorExecucao {
public:
    PlanilhaMarcadaNaExecucao(CriticasDaExecucao& criticas, std::filesystem::path destino)
        : criticas_(criticas), destino_(std::move(destino)) {}

    void critica(const CriticaObservada& critica) override { criticas_.critica(critica); }
    void antesDeGravar() override;
    void concluida(const ConclusaoExecucao& conclusao) override;

private:
    CriticasDaExecucao& criticas_;
    std::filesystem::path destino_;
};

}  // namespace orbe
