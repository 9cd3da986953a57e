#pragma once
// A passada única da execução pela primeira planilha: a contagem das linhas (com as chamadas
// à janela dela) e, enquanto ela passa, a validação das linhas de entrevista em blocos, pelos
// núcleos, entregues em ordem à verificação. Só a thread que chama fala com a janela, lê a
// pasta e grava; os núcleos só validam. As listas de referência são conferidas antes de cada
// bloco: uma edição vale a partir do bloco seguinte, com qualquer número de núcleos.

#include "rules/boHVL_C.h"
#include "run/janela_validacao.h"
#include "run/verificacao_planilha.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// Devolve a quantidade de linhas (qtdLinhasPlan). Com crítica numa linha recebida, a cópia
// CSV antecipada da pasta é desfeita (não será pedida). nucleos: 1 valida na própria thread.
int passadaPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, const TboHVLConcessionaria& regras,
                    VerificacaoPlanilha& verificacao, int nucleos);

// Quantos núcleos validam: ORBE_NUCLEOS, se for um número de 1 a 256; senão, os da máquina
// (um só com o espaço de endereços limitado).
int nucleosDoAmbiente();

}  // namespace orbe
