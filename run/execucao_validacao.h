#pragma once
// A execução da validação (o botão "Executar"), sem interface gráfica: fala com a janela
// só pela JanelaValidacao. Pasta, relógio e janela chegam pelo construtor.

#include <filesystem>
#include <functional>
#include <memory>

#include "base/data_hora.h"
#include "base/sonda_sistema.h"
#include "run/janela_validacao.h"
#include "run/observador_execucao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// Como uma execução terminou; a linha de comando faz disso o código de saída.
enum class ResultadoExecucao {
    ConcluidaSemCriticas,
    ConcluidaComCriticas,
    Encerrada,  // parou antes do fim: uma mensagem ou um erro
};

class ExecucaoValidacao {
public:
    using AbridorPasta =
        std::function<std::unique_ptr<planilha::PastaTrabalho>(const std::filesystem::path&)>;

    // abridor: por omissão planilha::abrirPastaTrabalho; os testes podem trocar.
    ExecucaoValidacao(JanelaValidacao& janela, std::filesystem::path pastaPrograma,
                      const Relogio& relogio, AbridorPasta abridor = {});

    // Uma execução inteira de btnExecutarClick; erros inesperados vão para a caixa de erro.
    // O resultado pode ser ignorado pela janela.
    ResultadoExecucao executar();

    // As críticas e o fim das próximas execuções também vão ao observador (nulo: nenhum).
    void observar(ObservadorExecucao* observador) { observador_ = observador; }
    // A planilha, as conferências dela e tudo o que a execução grava passam pela sonda da
    // camada do sistema (nulo: nenhuma). Para os testes.
    void usarSonda(sistema::Sonda* sonda) { sonda_ = sonda; }
    // Quantos núcleos validam as linhas (por omissão, nucleosDoAmbiente()); 1 valida na thread
    // da execução. O que se grava é o mesmo com qualquer número.
    void usarNucleos(int nucleos) { nucleos_ = nucleos < 1 ? 1 : nucleos; }

private:
    JanelaValidacao& janela_;
    std::filesystem::path pasta_;
    const Relogio& relogio_;
    AbridorPasta abridor_;
    ObservadorExecucao* observador_ = nullptr;
    sistema::Sonda* sonda_ = nullptr;
    int nucleos_ = 1;
};

}  // namespace orbe
