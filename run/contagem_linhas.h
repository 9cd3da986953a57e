#pragma once
// qtdLinhasPlan: a última linha do bloco contínuo de linhas não vazias que começa na
// linha 1 (o cabeçalho conta). Uma linha é vazia quando as colunas 1 a 34, juntas,
// não têm nada além de brancos e caracteres de controle.

#include "run/janela_validacao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// Move a barra de progresso (máximo 1000, volta a 0 quando a linha chega a 1000) e
// troca o rótulo para "Leitura da Planilha:". Uma célula que não se deixa ler encerra a
// execução com o erro (lança orbe::Erro): contar menos linhas em silêncio daria por
// validada uma planilha que não foi lida inteira.
int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela);

// A contagem passo a passo, para quem faz mais com cada linha contada (run/passada_planilha.h):
// as mesmas chamadas à janela, na mesma ordem.
class ContagemLinhas {
public:
    ContagemLinhas(planilha::PastaTrabalho& pasta, JanelaValidacao& janela);
    // Vai à linha seguinte; falso quando ela é vazia (a contagem acabou).
    bool proxima();
    // Depois do que se faz com a linha contada.
    void concluirLinha();
    // A linha em que a contagem está; no fim, a quantidade de linhas.
    int linha() const { return linha_; }

private:
    planilha::PastaTrabalho& pasta_;
    JanelaValidacao& janela_;
    int linha_ = 0;
};

}  // namespace orbe
