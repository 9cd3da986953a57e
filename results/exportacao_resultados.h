#pragma once
// A metade da exportação que copia a grade: linhas 0 até a última, colunas 0 a 6
// (a coluna 7, oculta, fica de fora), para a linha r + 1 e a coluna c + 1 da planilha.

#include "results/grade_resultados.h"

namespace orbe {

// Destino: qualquer objeto com escrever(int linha, int coluna, std::string_view texto),
// como a PastaExportacao da camada de planilhas.
template <class Destino>
void copiarGradeParaPlanilha(const GradeResultados& grade, Destino& destino) {
    for (int r = 0; r < grade.quantidadeLinhas(); ++r)
        for (int c = 0; c < GradeResultados::kColunasVisiveis; ++c)
            destino.escrever(r + 1, c + 1, grade.celula(r, c));
    grade.exigirArquivoIntacto();  // antes de a pasta ser salva
}

}  // namespace orbe
