#pragma once
// O que orbe-validar escreve na saída padrão: a tabela de críticas por campo antes da linha de
// resumo, ou, com --json, um só documento JSON (textos em UTF-8).

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/erro.h"
#include "cli/criticas_json.h"
#include "run/criticas_execucao.h"

namespace orbe {

// "Críticas por campo:" e uma linha por campo ("  ITEM_8  12"), maior contagem primeiro.
std::string tabelaCriticasPorCampo(const std::vector<Contagem>& porCampo);

// A última linha de uma execução que parou antes do fim, no lugar de "Erros: …; relatório: …".
inline constexpr const char* kLinhaNaoConcluida = "Validação não concluída: a execução parou antes do fim.";

// "Código de validação: ORBE-…", antes da linha de resumo de uma planilha sem críticas.
std::string linhaCodigoValidacao(std::string_view codigoWin1252);

struct DadosJson {
    std::string codigoAeroporto;  // windows-1252
    std::string textoMes;         // windows-1252
    std::filesystem::path relatorio;
};

// O documento de uma execução concluída; a lista das críticas vem de `lista`, que as acompanhou
// na execução, uma por linha do documento, sem montá-lo inteiro na memória. Lança orbe::Erro
// antes do primeiro byte quando as críticas não puderam ser guardadas, e JsonIncompleto quando
// a leitura delas falha depois.
void escreverJsonConcluida(std::ostream& saida, const DadosJson& dados, const CriticasDaExecucao& criticas,
                           CriticasEmJson& lista);

// {"erro": {"tipo": ..., "mensagem": ...}} para uma execução que parou antes do fim.
void escreverJsonErro(std::ostream& saida, std::string_view tipo, std::string_view mensagemUtf8);

}  // namespace orbe
