#pragma once
// As duas passadas da execução sobre a primeira planilha: a conferência do cabeçalho com o
// catálogo da classe e o laço das linhas de entrevista, célula a célula, pela regra da
// coluna. Cada recusa vira um registro de crítica nas linhas do arquivo de críticas e soma
// um em ierros.

#include <string>
#include <vector>

#include "base/data_hora.h"
#include "base/short_string.h"
#include "rules/boHVL_C.h"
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

    VerificacaoPlanilha(planilha::PastaTrabalho& pasta, const TboHVLConcessionaria& regras,
                        JanelaValidacao& janela, Parametros parametros,
                        std::vector<std::string>& linhasCriticas, int& ierros);

    // Todas as posições, em ordem; cada cabeçalho diferente do catálogo é uma crítica.
    void verificarCabecalho();

    // Linhas 2 até quantidadeLinhas. Falso quando a classe (I a III) não é suportada:
    // a mensagem já foi mostrada e a execução deve parar sem concluir.
    bool verificarLinhas(int quantidadeLinhas);

private:
    TSubVoHVL validarCelula(int linha, int posicao);
    TSubVoHVL validarColunaFixa(int posicao, const ShortString& texto);
    bool emConexao(int linha);
    void registrarCritica(int linha, int posicao, const TSubVoHVL& resultado);
    void contarErro();
    std::string textoCelula(int linha, int coluna);

    planilha::PastaTrabalho& pasta_;
    const TboHVLConcessionaria& regras_;
    JanelaValidacao& janela_;
    Parametros p_;
    std::vector<std::string>& linhas_;
    int& ierros_;
    int colunaConexao_, colunaData_, colunaHora_, colunaPesquisador_;
};

}  // namespace orbe
