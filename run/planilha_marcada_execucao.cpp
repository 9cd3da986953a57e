#include "run/planilha_marcada_execucao.h"

#include "base/erro.h"
#include "base/sistema.h"
#include "sheet/planilha_marcada.h"

namespace orbe {

namespace {

std::vector<planilha::ContagemResumo> paraResumo(const std::vector<Contagem>& contagens) {
    std::vector<planilha::ContagemResumo> resumo;
    resumo.reserve(contagens.size());
    for (const Contagem& c : contagens) resumo.push_back({c.nome, c.quantidade});
    return resumo;
}

}  // namespace

void gravarPlanilhaMarcada(CriticasDaExecucao& criticas, const std::filesystem::path& destino, int linhaEmFoco,
                           int colunaEmFoco) {
    if (!criticas.conclusao()) throw Erro("A planilha marcada só existe depois de uma validação concluída.");
    const ConclusaoExecucao& conclusao = *criticas.conclusao();
    if (!criticas.identidadePlanilha() || sistema::identidadeArquivo(conclusao.planilha) != criticas.identidadePlanilha())
        throw Erro("A planilha " + sistema::caminhoParaMensagem(conclusao.planilha) +
                   " mudou depois da validação; valide-a de novo para ter a planilha marcada.");
    std::unique_ptr<planilha::PastaTrabalho> pasta = planilha::abrirPastaTrabalho(conclusao.planilha);

    CriticasDaExecucao::Leitor leitor = criticas.percorrer();
    planilha::ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = pasta.get();
    conteudo.linhas = conclusao.quantidadeLinhas;
    conteudo.colunas = conclusao.quantidadeColunas;
    conteudo.proximaCritica = [&leitor](planilha::MarcaCritica& marca) {
        const CriticaGuardada* c = leitor.proxima();
        if (!c) return false;
        marca.linha = c->linha;
        marca.coluna = c->coluna;
        marca.campo = c->campo;
        marca.valor = c->valor;
        marca.critica = c->analise;
        return true;
    };
    conteudo.porCampo = paraResumo(criticas.porCampo());
    conteudo.porTipoMensagem = paraResumo(criticas.porTipoMensagem());
    conteudo.linhaEmFoco = linhaEmFoco;
    conteudo.colunaEmFoco = colunaEmFoco;
    planilha::gravarPlanilhaMarcada(conteudo, destino);
}

}  // namespace orbe
