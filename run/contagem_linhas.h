#pragma once
// qtdLinhasPlan: a última linha do bloco contínuo de linhas não vazias que começa na
// linha 1 (o cabeçalho conta). Uma linha é vazia quando as colunas 1 a 34, juntas,
// não têm nada além de brancos e caracteres de controle.

#include "base/short_string.h"
#include "base/texto_util.h"
#include "run/janela_validacao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// As colunas que a contagem examina em cada linha.
inline constexpr int kColunasDaContagem = 34;

// Se a linha é vazia para a contagem; texto(c) dá o texto da coluna c, e o erro de uma célula
// que não se deixa ler sai daqui (a primeira delas, na ordem das colunas).
template <typename Texto>
bool linhaVaziaNaContagem(Texto&& texto) {
    ShortString juntas;  // guarda só os primeiros 255 caracteres, a cada passo
    for (int coluna = 1; coluna <= kColunasDaContagem; ++coluna) juntas += texto(coluna);
    return aparar(juntas.view()).empty();
}

// Move a barra de progresso (máximo 1000, volta a 0 quando a linha chega a 1000) e
// troca o rótulo para "Leitura da Planilha:". Uma célula que não se deixa ler encerra a
// execução com o erro (lança orbe::Erro): contar menos linhas em silêncio daria por
// validada uma planilha que não foi lida inteira.
int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela);

// As chamadas da contagem à janela, passo a passo, para quem examina as linhas de outro jeito
// (run/passada_planilha.h): as mesmas chamadas, na mesma ordem.
class ContagemLinhas {
public:
    explicit ContagemLinhas(JanelaValidacao& janela);
    // Antes de examinar a linha seguinte (linha() + 1).
    void examinar();
    // A linha examinada não é vazia: conta, e diz o andamento à janela.
    void contar();
    // A linha em que a contagem está; no fim, a quantidade de linhas.
    int linha() const { return linha_; }

private:
    JanelaValidacao& janela_;
    int linha_ = 0;
};

}  // namespace orbe
