#pragma once
// A passada única da execução pela primeira planilha, em três estágios:
// - a thread que chama tira as fatias de linhas da pasta (sheet/fatias_linhas.h; no .xlsx,
//   o XML inflado cortado entre linhas, sem tokenizar);
// - os núcleos decodificam cada fatia, examinam as linhas para a contagem, validam as de
//   entrevista e montam as linhas da cópia CSV;
// - a thread que chama recebe as fatias em ordem e decide o que cruza as linhas: a parada
//   na primeira linha vazia, a contagem (com as chamadas dela à janela), as críticas na
//   ordem das linhas e a cópia CSV antecipada, gravada em ordem e desfeita na primeira crítica.
// As listas de referência são conferidas antes de cada fatia recebida: uma edição vale a
// partir da fatia seguinte àquela em que a contagem estava, com qualquer número de núcleos.

#include <filesystem>
#include <memory>

#include "base/sonda_sistema.h"
#include "rules/boHVL_C.h"
#include "run/janela_validacao.h"
#include "run/verificacao_planilha.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

class PassadaPlanilha {
public:
    // nucleos: 1 faz tudo na própria thread. copiaCsv: o destino da cópia da primeira planilha,
    // gravada num temporário enquanto a passada lê (vazio: nenhuma); a sonda vai à gravação.
    // A pasta, a janela, as regras e a verificação duram mais que a passada.
    PassadaPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, const TboHVLConcessionaria& regras,
                    VerificacaoPlanilha& verificacao, int nucleos, std::filesystem::path copiaCsv = {},
                    sistema::Sonda* sonda = nullptr);
    ~PassadaPlanilha();
    PassadaPlanilha(const PassadaPlanilha&) = delete;
    PassadaPlanilha& operator=(const PassadaPlanilha&) = delete;

    // A contagem e a validação; devolve a quantidade de linhas (qtdLinhasPlan). Lança o erro
    // de uma célula que a contagem não consegue ler, como qtdLinhasPlan.
    int executar();

    // Conclui a cópia antecipada em `destino`: o resto da planilha, depois do que a passada
    // leu, passa por ela. Falso quando não há cópia (outro destino, desfeita por uma crítica
    // ou por um imprevisto, como uma célula ilegível): a pasta a grava lendo tudo de novo,
    // e diz o erro. Lança orbe::Erro se o arquivo final não puder ser gravado.
    bool concluirCopiaCsv(const std::filesystem::path& destino);

    // Para os núcleos e larga a leitura da pasta (antes de a pasta fechar).
    void encerrar();

private:
    class Estado;
    std::unique_ptr<Estado> estado_;
};

// Quantos núcleos validam: ORBE_NUCLEOS, se for um número de 1 a 256; senão, os processadores
// que o processo pode usar (um só com o espaço de endereços limitado).
int nucleosDoAmbiente();

}  // namespace orbe
