#pragma once
// Uma execução de cada vez por aeroporto e mês na mesma pasta do programa, entre janelas e
// linhas de comando, em qualquer processo: sem isso o arquivo de críticas e o relatório
// podem sair de execuções diferentes.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/mes_referencia.h"
#include "base/sistema.h"

namespace orbe {

// Toma a trava do aeroporto e mês para a execução inteira (solta ao destruir o valor).
// Lança orbe::Erro quando outra validação do mesmo aeroporto e mês está em andamento.
// Numa pasta que não aceita arquivos (somente leitura, sem espaço) devolve vazio: ali nada
// pode ser gravado, e a primeira gravação da execução dá o erro de sempre.
std::optional<sistema::TravaExclusiva> travarAeroportoEMes(const std::filesystem::path& arquivoCriticas,
                                                          std::string_view codigoAeroporto,
                                                          const MesReferencia& mes);

// O que execuções mortas no meio deixaram na pasta do programa: os temporários das gravações
// (também os das versões anteriores) e as travas de outros meses que ninguém segura. O de
// uma execução viva, de qualquer processo e mês, fica. Devolve quantos arquivos saíram.
int removerSobrasDeExecucoes(const std::filesystem::path& pastaPrograma);

}  // namespace orbe
