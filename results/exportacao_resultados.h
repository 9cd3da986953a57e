#pragma once
// A metade da exportação que copia a grade: linhas 0 até a última, colunas 0 a 6
// (a coluna 7, oculta, fica de fora), para a linha r + 1 e a coluna c + 1 da planilha.
// A ordem e o número da linha vão como números (ordenar pela coluna dá 1, 2, 10, não
// 1, 10, 2); o resto, e o que nelas não for número, como texto.

#include "base/regional.h"
#include "results/grade_resultados.h"

namespace orbe {

// As colunas da grade que levam números: "Ordem" e "Número da Linha".
inline constexpr int kColunaOrdem = 0;
inline constexpr int kColunaLinha = 4;

// Destino: qualquer objeto com escrever(int linha, int coluna, std::string_view texto) e
// escreverNumero(int linha, int coluna, double numero), como a PastaExportacao da camada de planilhas.
template <class Destino>
void copiarGradeParaPlanilha(const GradeResultados& grade, Destino& destino) {
    for (int r = 0; r < grade.quantidadeLinhas(); ++r)
        for (int c = 0; c < GradeResultados::kColunasVisiveis; ++c) {
            const auto texto = grade.celula(r, c);
            if (r > 0 && (c == kColunaOrdem || c == kColunaLinha))
                if (const auto numero = regional::lerInteiroComMilhar(texto)) {
                    destino.escreverNumero(r + 1, c + 1, static_cast<double>(*numero));
                    continue;
                }
            destino.escrever(r + 1, c + 1, texto);
        }
    grade.exigirArquivoIntacto();  // antes de a pasta ser salva
}

}  // namespace orbe
