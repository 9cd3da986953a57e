#pragma once
// As duas passadas da execução sobre a primeira planilha: a conferência do cabeçalho com o
// catálogo da classe e o laço das linhas de entrevista, célula a célula, pela regra da
// coluna. Cada recusa vira um registro de crítica, que vai logo para a gravação do arquivo de
// críticas, e soma um no contador de erros, que a janela recebe a cada soma.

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
    VerificacaoPlanilha(planilha::PastaTrabalho& pasta, const TboHVLConcessionaria& regras,
                        JanelaValidacao& janela, Parametros parametros,
                        std::filesystem::path destinoCriticas, Codificacao codificacao,
                        sistema::Sonda* sonda = nullptr);

    // Todas as posições, em ordem; cada cabeçalho diferente do catálogo é uma crítica.
    void verificarCabecalho();

    // Linhas 2 até quantidadeLinhas. Falso quando a classe (I a III) não é suportada:
    // a mensagem já foi mostrada e a execução deve parar sem concluir.
    // As linhas já adiantadas não são lidas de novo: as suas críticas (e o erro que uma
    // delas guardou) entram agora, na mesma ordem e com as mesmas chamadas à janela.
    bool verificarLinhas(int quantidadeLinhas);

    // Valida a linha em que a pasta está, durante a contagem, sem falar com a janela: as
    // críticas já vão para a gravação, e quantas são (e um eventual erro) fica guardado para
    // verificarLinhas. Só linhas seguidas a partir da 2; depois de um erro, nenhuma mais.
    void adiantarLinha(int linha);

    // Verdadeiro quando uma linha adiantada já tem crítica ou erro: a pasta não sairá limpa.
    bool adiantadasComFalha() const { return algumaAdiantada_ || erroAdiantado_; }

    // Cada crítica também vai ao observador, quando ela é encontrada (nulo: nenhum).
    void observar(ObservadorExecucao* observador) { observador_ = observador; }

    // As críticas gravadas até aqui, para a execução concluir o arquivo.
    GravacaoCriticas& criticas() { return criticas_; }
    // Quantas críticas o cabeçalho e as linhas já entregues deram (as adiantadas só contam
    // quando o laço chega nelas).
    int erros() const { return erros_; }

private:
    TSubVoHVL validarCelula(int linha, int posicao);
    TSubVoHVL validarColunaFixa(int posicao, const ShortString& texto);
    bool emConexao(int linha);
    const RegistroCritica& registroDeCritica(int linha, int posicao, const TSubVoHVL& resultado);
    void registrarCritica(int linha, int posicao, const TSubVoHVL& resultado);
    void verificarLinha(int linha);
    void entregarAdiantada(int linha);
    bool classeSuportada() const { return p_.classe >= 4 && p_.classe <= 7; }
    void contarErro();
    void avisarObservador(int linha, int posicao, std::string_view valor, const RegistroCritica& registro);
    std::string textoCelula(int linha, int coluna);

    planilha::PastaTrabalho& pasta_;
    const TboHVLConcessionaria& regras_;
    JanelaValidacao& janela_;
    Parametros p_;
    GravacaoCriticas criticas_;
    int erros_ = 0;
    int colunaConexao_, colunaData_, colunaHora_, colunaPesquisador_;

    // O que a contagem adiantou: quantas críticas cada linha deu (a partir da 2; uma linha
    // não dá mais críticas que colunas), a última linha validada e o erro que a interrompeu.
    std::vector<std::uint8_t> criticasPorLinha_;
    bool algumaAdiantada_ = false;
    int ultimaAdiantada_ = 1;
    std::exception_ptr erroAdiantado_;

    // A conexão da linha, lida na primeira nota dela.
    int linhaDaConexao_ = -1;
    bool conexao_ = false;

    // O que as críticas de uma mesma linha repetem, e o nome de cada campo do catálogo.
    RegistroCritica registroDaLinha_;
    int linhaDoRegistro_ = -1;
    std::array<std::string, 256> camposCatalogo_;

    ObservadorExecucao* observador_ = nullptr;
};

}  // namespace orbe
