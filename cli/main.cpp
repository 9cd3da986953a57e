// orbe-validar: a validação da janela pela linha de comando (o mesmo motor, os mesmos
// arquivos, os mesmos textos).

#include <iostream>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/pasta_programa.h"
#include "base/sistema.h"
#include "cli/janela_terminal.h"
#include "cli/logotipo.h"
#include "cli/opcoes_linha_comando.h"
#include "results/arquivo_criticas.h"
#include "run/arquivo_aeroporto.h"
#include "run/execucao_validacao.h"

namespace {

constexpr int kSaidaSemCriticas = 0;
constexpr int kSaidaComCriticas = 1;
constexpr int kSaidaEncerrada = 2;
constexpr int kSaidaUso = 64;

int codigoSaida(orbe::ResultadoExecucao resultado) {
    switch (resultado) {
        case orbe::ResultadoExecucao::ConcluidaSemCriticas: return kSaidaSemCriticas;
        case orbe::ResultadoExecucao::ConcluidaComCriticas: return kSaidaComCriticas;
        case orbe::ResultadoExecucao::Encerrada: break;
    }
    return kSaidaEncerrada;
}

// O código do aeroporto como a janela o obtém: de vrt.dll, ou da resposta da primeira vez.
// Sem vrt.dll e sem --aeroporto não há resposta a dar: nada se grava.
std::optional<std::string> obterCodigoAeroporto(const std::filesystem::path& pasta,
                                                const orbe::OpcoesLinhaComando& opcoes) {
    if (std::optional<std::string> lido = orbe::lerCodigoAeroporto(pasta)) return lido;
    if (!opcoes.aeroportoUtf8) return std::nullopt;
    return orbe::gravarCodigoAeroporto(pasta, orbe::win1252DeUtf8(*opcoes.aeroportoUtf8));
}

int validar(const orbe::OpcoesLinhaComando& opcoes) {
    const std::filesystem::path pasta = orbe::pastaDoPrograma(opcoes.pasta);
    try {
        orbe::conferirPastaDoPrograma(pasta);
    } catch (const orbe::Erro& e) {
        // Uma --pasta que não serve é erro da linha de comando, como um vrt.dll sem --aeroporto.
        std::cerr << "orbe-validar: " << e.what() << '\n';
        return kSaidaUso;
    }
    std::optional<std::string> codigo;
    try {
        codigo = obterCodigoAeroporto(pasta, opcoes);
    } catch (const orbe::Erro& e) {
        std::cerr << "erro: " << e.what() << '\n';
        return kSaidaEncerrada;
    }
    if (!codigo) {
        std::cerr << "orbe-validar: " << orbe::sistema::utf8DoCaminho(pasta / "vrt.dll")
                  << " não existe; informe o código ICAO do aeroporto com --aeroporto CODIGO.\n";
        return kSaidaUso;
    }

    orbe::JanelaTerminal::Opcoes daJanela;
    daJanela.codigoAeroporto = *codigo;
    daJanela.textoMes = opcoes.mesUtf8 ? orbe::win1252DeUtf8(*opcoes.mesUtf8)
                                       : std::string(orbe::kMesNaoDigitado);
    daJanela.planilha = opcoes.planilha.empty() ? opcoes.planilha : std::filesystem::absolute(opcoes.planilha);
    daJanela.sobrescrever = opcoes.sobrescrever;
    daJanela.abrir = opcoes.abrir;
    daJanela.bytesLogo = orbe::bytesLogotipo();
    orbe::JanelaTerminal janela(std::move(daJanela), std::cerr);

    orbe::RelogioDoSistema relogio;
    orbe::ExecucaoValidacao execucao(janela, pasta, relogio);
    const orbe::ResultadoExecucao resultado = execucao.executar();

    std::cout << "Erros: " << janela.ierros() << "; relatório: "
              << (janela.relatorio().empty() ? std::string("nenhum") : orbe::sistema::utf8DoCaminho(janela.relatorio())) << '\n';
    return codigoSaida(resultado);
}

}  // namespace

int main(int argc, char** argv) {
    // As mensagens são UTF-8: o console do Windows precisa saber disso para mostrar os acentos.
    const orbe::sistema::ConsoleUtf8 console;
    orbe::OpcoesLinhaComando opcoes;
    try {
        opcoes = orbe::lerLinhaComando(orbe::sistema::argumentosDoPrograma(argc, argv));
    } catch (const orbe::Erro& e) {
        std::cerr << "orbe-validar: " << e.what() << "\n\n" << orbe::textoUso();
        return kSaidaUso;
    }
    if (opcoes.ajuda) {
        std::cout << orbe::textoUso();
        return kSaidaSemCriticas;
    }
    try {
        return validar(opcoes);
    } catch (const std::exception& e) {
        std::cerr << "erro: " << e.what() << '\n';
        return kSaidaEncerrada;
    }
}
