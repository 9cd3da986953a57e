#pragma once
// Um cenário de execução: a pasta do programa com as listas, a planilha no disco (com a hora
// de gravação fixa), a pasta falsa que a representa e a janela gravadora.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/execucao.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "run/execucao_validacao.h"

namespace orbe::teste {

using namespace std::chrono_literals;

// MD5("abc") = 900150983CD24FB0D6963F7D28E17F72 (RFC 1321, A.5)
inline constexpr const char* kCodigoAbc = "900150983CD24FB0D696";

// Uma pasta de programa com as listas, uma planilha no disco e a pasta falsa que a representa.
struct Cenario {
    Cenario() {
        escreverListas(pasta.caminho());
        janela.planilha = pasta / "pesquisa.xlsx";
        escreverBytes(janela.planilha, "abc");
        // Última gravação da pasta: 31/03/2020 23:30 UTC (a data do cabeçalho é a UTC).
        std::filesystem::last_write_time(
            janela.planilha,
            std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                std::chrono::sys_days{std::chrono::year{2020} / 3 / 31} + 23h + 30min}));
        planilhas.push_back(PlanilhaFalsa{});
    }

    void planilhaClasse(int classe, int entrevistas) {
        auto& linhas = planilhas.front().linhas;
        linhas.clear();
        linhas.push_back(cabecalhoClasse(classe));
        for (int i = 0; i < entrevistas; ++i) linhas.push_back(linhaValida(classe, janela.codigo));
    }

    std::string& celula(int linha, int classe, const std::string& coluna) {
        return planilhas.front().linhas.at(static_cast<std::size_t>(linha - 1))
            .at(static_cast<std::size_t>(posicao(classe, coluna) - 1));
    }

    ResultadoExecucao executar() {
        ExecucaoValidacao execucao(janela, pasta.caminho(), relogio, [this](const std::filesystem::path& caminho) {
            caminhoAberto = caminho;
            auto p = std::make_unique<PastaFalsa>(planilhas, estado);
            p->celulaComFalha = celulaComFalha;
            p->outrasCelulasComFalha = outrasCelulasComFalha;
            p->csvComFalha = csvComFalha;
            return p;
        });
        return execucao.executar();
    }

    std::vector<std::string> arquivoCriticas() const {
        return lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    }
    std::string relatorio() const { return utf8DeWin1252(lerBytes(pasta / "SBGRhvl032020.html")); }
    bool existe(const char* nome) const { return std::filesystem::exists(pasta / nome); }

    PastaTemporaria pasta;
    JanelaGravadora janela;
    RelogioParado relogio{momentoDosTestes()};
    std::shared_ptr<EstadoPastaFalsa> estado = std::make_shared<EstadoPastaFalsa>();
    std::vector<PlanilhaFalsa> planilhas;
    std::optional<std::pair<int, int>> celulaComFalha;
    std::vector<std::pair<int, int>> outrasCelulasComFalha;
    std::optional<int> csvComFalha;
    std::filesystem::path caminhoAberto;
};


// Os seis campos de um registro de crítica.
inline std::vector<std::string> campos(const std::string& linha) {
    std::vector<std::string> c(1);
    for (char ch : linha) {
        if (ch == ';') c.emplace_back();
        else c.back() += ch;
    }
    return c;
}


}  // namespace orbe::teste
