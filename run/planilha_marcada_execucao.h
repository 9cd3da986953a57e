#pragma once
// A planilha marcada de uma execução concluída: a pasta validada lida de novo, em ordem,
// com as críticas guardadas (CriticasDaExecucao com guardarCriticas).

#include <filesystem>

#include "run/criticas_execucao.h"

namespace orbe {

// Grava a planilha marcada em `destino` (.xlsx). Lança orbe::Erro quando a execução não
// concluiu, quando a planilha mudou ou sumiu depois dela (as marcas seriam de outro conteúdo),
// quando não pode ser lida ou o destino não pode ser gravado.
// Com linhaEmFoco e colunaEmFoco (a célula de uma crítica), a pasta abre nela, selecionada e
// com a nota à vista.
void gravarPlanilhaMarcada(CriticasDaExecucao& criticas, const std::filesystem::path& destino, int linhaEmFoco = 0,
                           int colunaEmFoco = 0);

}  // namespace orbe
