#pragma once
// A conferência do cabeçalho com o catálogo da classe e a entrega das linhas de entrevista
// validadas (run/validacao_linhas.h), em ordem. Cada recusa vira um registro de crítica, que
// vai logo para a gravação do arquivo de críticas, e soma um no contador de erros, que a
// janela recebe a cada soma.

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "base/data_hora.h"
#include "base/linhas_texto.h"
#include "base/short_string.h"
#include "results/arquivo_criticas.h"
#include "results/gravacao_criticas.h"
#include "rules/boHVL_C.h"
#include "run/observador_execucao.h"
#include "run/janela_validacao.h"
#include "run/bloco_linhas.h"
#include "run/validacao_linhas.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

class VerificacaoPlanilha {
public:
    struct Parametros {
        int classe = 0;              // 1 a 7
        int quantidadeColunas = 0;
        std::string codigoAeroporto;
        ShortString referenciaMes;   // mês (2) + ano (4), para a regra de data
        Data dataPlanilha;           // data da última gravação da pasta (UTC)
    };

    // As críticas vão para o arquivo de críticas em destinoCriticas, na codificação dada.
    VerificacaoPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, Parametros parametros,
                        std::filesystem::path destinoCriticas, Codificacao codificacao,
                        sistema::Sonda* sonda = nullptr);

    // Todas as posições, em ordem; cada cabeçalho diferente do catálogo é uma crítica.
    void verificarCabecalho();

    // Linhas 2 até quantidadeLinhas. Falso quando a classe (I a III) não é suportada:
    // a mensagem já foi mostrada e a execução deve parar sem concluir.
    // As linhas já recebidas não são lidas de novo: as suas críticas (e o erro que uma
    // delas guardou) entram agora, na mesma ordem e com as mesmas chamadas à janela.
    bool verificarLinhas(int quantidadeLinhas);

    // Se as linhas de entrevista ainda devem ser validadas (a classe é suportada e nenhuma
    // parou com erro).
    bool validando() const { return classeSuportada() && !erroRecebido_; }
    // O que todas as validações de linha usam.
    const LeiauteValidacao& leiaute() const { return leiaute_; }

    // Um bloco validado, na ordem das linhas, durante a contagem e sem falar com a janela: as
    // críticas vão para a gravação e o observador, e quantas são (e um eventual erro) fica
    // guardado para verificarLinhas. Depois de um erro, nenhum bloco mais conta.
    void receberBloco(BlocoLinhas& bloco);

    // Verdadeiro quando uma linha recebida já tem crítica ou erro: a pasta não sairá limpa.
    bool recebidasComFalha() const { return algumaCritica_ || erroRecebido_; }

    // Cada crítica também vai ao observador, quando ela é recebida (nulo: nenhum).
    void observar(ObservadorExecucao* observador) { observador_ = observador; }

    // As críticas gravadas até aqui, para a execução concluir o arquivo.
    GravacaoCriticas& criticas() { return criticas_; }
    // Quantas críticas o cabeçalho e as linhas já entregues deram (as recebidas só contam
    // quando o laço chega nelas).
    int erros() const { return erros_; }

private:
    void entregarRecebida(int linha);
    bool classeSuportada() const { return p_.classe >= 4 && p_.classe <= 7; }
    void contarErro();
    void avisarObservador(int linha, int posicao, std::string_view valor, const RegistroCritica& registro);

    planilha::PastaTrabalho& pasta_;
    JanelaValidacao& janela_;
    Parametros p_;
    LeiauteValidacao leiaute_;
    GravacaoCriticas criticas_;
    int erros_ = 0;

    // O que a contagem recebeu: quantas críticas cada linha deu (a partir da 2; uma linha
    // não dá mais críticas que colunas), a última linha validada e o erro que a interrompeu.
    std::vector<std::uint8_t> criticasPorLinha_;
    bool algumaCritica_ = false;
    int ultimaRecebida_ = 1;
    std::exception_ptr erroRecebido_;

    ObservadorExecucao* observador_ = nullptr;
};

}  // namespace orbe
