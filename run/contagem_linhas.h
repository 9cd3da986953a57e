#pragma once
// qtdLinhasPlan: a última linha do bloco contínuo de linhas não vazias que começa na
// linha 1 (o cabeçalho conta). Uma linha é vazia quando as colunas 1 a 34, juntas,
// não têm nada além de brancos e caracteres de controle.

#include <functional>

#include "run/janela_validacao.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// Move a barra de progresso (máximo 1000, volta a 0 quando a linha chega a 1000) e
// troca o rótulo para "Leitura da Planilha:". Uma célula que não se deixa ler encerra a
// execução com o erro (lança orbe::Erro): contar menos linhas em silêncio daria por
// validada uma planilha que não foi lida inteira.
int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela);

// O mesmo, chamando aoContar(linha) a cada linha contada (a 1 também), enquanto a pasta ainda
// está nela: quem precisa das células da linha as lê sem uma segunda passada pela planilha.
// aoContar não fala com a janela.
int qtdLinhasPlan(planilha::PastaTrabalho& pasta, JanelaValidacao& janela,
                  const std::function<void(int linha)>& aoContar);

}  // namespace orbe
