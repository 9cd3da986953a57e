// As pastas de trabalho que a janela grava para o usuário ver: a exportação da grade e a
// planilha marcada da última execução, numa pasta fora da pasta do programa.
#include "app/uValidacaoHVL.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/comum_janela.h"
#include "app/numeros_com_ponto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "results/exportacao_resultados.h"
#include "run/planilha_marcada_execucao.h"
#include "sheet/exportacao.h"

using namespace janela;

namespace {

// "aaaammdd_hhmmss", para nomes de arquivo.
std::string carimbo(const orbe::DataHora& momento) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d%02d%02d_%02d%02d%02d", momento.data.ano, momento.data.mes,
                  momento.data.dia, momento.hora, momento.minuto, momento.segundo);
    return texto;
}

// Cada pasta que a janela abre para ver é nova: NOME.xlsx, com _2, _3... quando o nome já
// existe. O arquivo nasce vazio e exclusivo: duas janelas ao mesmo tempo nunca ficam com o
// mesmo nome.
std::filesystem::path reservarNomeLivre(const std::filesystem::path& pasta, const std::string& nome) {
    for (int n = 1;; ++n) {
        const std::string sufixo = n == 1 ? std::string() : orbe::concatenar({"_", std::to_string(n)});
        const std::filesystem::path destino = pasta / orbe::sistema::caminhoDeUtf8(orbe::concatenar({nome, sufixo, ".xlsx"}));
        const std::error_code erro = orbe::sistema::criarArquivoVazio(destino);
        if (!erro) return destino;
        if (erro != std::errc::file_exists) throw orbe::Erro(orbe::sistema::mensagemFalhaGravacao(destino, erro));
    }
}

}  // namespace

void TfrmValidacao::btnPDFClick(QObject*) {
    if (emExecucao_) return;
    std::optional<std::string> falha;
    std::filesystem::path destino;
    {
        CursorOcupadoNoComando ocupado(*this);
        falha = falhaDe([&] { destino = exportarGrade(); });
    }
    // O cursor normal volta antes da caixa. Se nada a abrir, a caixa diz qual é o arquivo: ele
    // fica gravado, para abri-lo por outro caminho.
    if (falha) return mensagemErro(*falha);
    abrirComAviso(destino, QStringLiteral("a planilha exportada"));
}

std::filesystem::path TfrmValidacao::exportarGrade() {
    orbe::planilha::PastaExportacao pasta;
    orbe::copiarGradeParaPlanilha(grade_, pasta);
    const std::filesystem::path destino =
        reservarNomeLivre(pastaExportacao(), "Relatorio_" + carimbo(ambiente_.relogio.agora()));
    try {
        const NumerosComPonto numeros;
        pasta.salvar(destino);
    } catch (...) {
        (void)orbe::sistema::apagarArquivo(destino);  // o nome reservado não fica vazio para trás
        throw;
    }
    return destino;
}

void TfrmValidacao::abrirPlanilhaMarcada(int linhaEmFoco, int colunaEmFoco) {
    if (emExecucao_) return;
    if (!criticasExecucao_ || !criticasExecucao_->conclusao()) {
        mensagemInformacao(orbe::win1252DeUtf8(
            "A planilha marcada mostra as críticas de uma validação feita nesta janela: clique em Executar e "
            "abra-a depois."));
        return;
    }
    std::optional<std::string> falha;
    std::filesystem::path destino;
    {
        CursorOcupadoNoComando ocupado(*this);
        falha = falhaDe([&] { destino = gravarPlanilhaMarcada(linhaEmFoco, colunaEmFoco); });
    }
    if (falha) return mensagemErro(*falha);
    abrirComAviso(destino, QStringLiteral("a planilha marcada"));
}

std::filesystem::path TfrmValidacao::gravarPlanilhaMarcada(int linhaEmFoco, int colunaEmFoco) {
    const std::filesystem::path& planilha = criticasExecucao_->conclusao()->planilha;
    const std::filesystem::path destino = reservarNomeLivre(
        pastaExportacao(), orbe::sistema::utf8DoCaminho(planilha.stem()) + "_marcada_" + carimbo(ambiente_.relogio.agora()));
    try {
        const NumerosComPonto numeros;
        orbe::gravarPlanilhaMarcada(*criticasExecucao_, destino, linhaEmFoco, colunaEmFoco);
    } catch (...) {
        (void)orbe::sistema::apagarArquivo(destino);
        throw;
    }
    return destino;
}

std::filesystem::path TfrmValidacao::pastaExportacao() const {
    if (!ambiente_.pastaExportacao.empty()) return ambiente_.pastaExportacao;
    // A pasta de trabalho exportada é só para ver: fora da pasta do programa, até o usuário a
    // salvar onde quiser pelo programa de planilhas.
    std::filesystem::path temporaria = orbe::sistema::pastaTemporariaDoSistema();
    if (temporaria.empty()) throw orbe::Erro("Não foi possível achar a pasta temporária do usuário.");
    return temporaria;
}
