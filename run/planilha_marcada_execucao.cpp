#include "run/planilha_marcada_execucao.h"

#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/regional.h"
#include "base/sistema.h"
#include "results/arquivo_criticas.h"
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
    // Os textos como o arquivo os guarda: a cópia mostra as células como a planilha as mostra.
    std::unique_ptr<planilha::PastaTrabalho> pasta =
        planilha::abrirPastaTrabalho(conclusao.planilha, planilha::ModoTexto::Utf8);

    CriticasDaExecucao::Leitor leitor = criticas.percorrer();
    planilha::ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = pasta.get();
    conteudo.textosOrigem = planilha::ModoTexto::Utf8;
    conteudo.linhas = conclusao.quantidadeLinhas;
    conteudo.colunas = conclusao.quantidadeColunas;
    // Os textos da crítica como o arquivo de críticas os guarda (CR e LF viram branco).
    std::string campo, analise;
    conteudo.proximaCritica = [&](planilha::MarcaCritica& marca) {
        const CriticaGuardada* c = leitor.proxima();
        if (!c) return false;
        campo = textoDeRegistro(c->campo);
        analise = textoDeRegistro(c->analise);
        marca.linha = c->linha;
        marca.coluna = c->coluna;
        marca.campo = campo;
        marca.valor = c->valor;
        marca.critica = analise;
        return true;
    };
    conteudo.quantidadeCriticas = criticas.quantidade();
    conteudo.porCampo = paraResumo(criticas.porCampo());
    conteudo.porTipoMensagem = paraResumo(criticas.porTipoMensagem());
    conteudo.validacao.caminhoUtf8 = sistema::utf8DoCaminho(conclusao.planilha);
    conteudo.validacao.aeroporto = conclusao.codigoAeroporto;
    conteudo.validacao.mes = conclusao.textoMes;
    conteudo.validacao.validadaEm = regional::formatarDataHora(conclusao.momento);
    conteudo.validacao.linhas = conclusao.quantidadeLinhas;
    conteudo.linhaEmFoco = linhaEmFoco;
    conteudo.colunaEmFoco = colunaEmFoco;
    planilha::gravarPlanilhaMarcada(conteudo, destino);
}

void PlanilhaMarcadaNaExecucao::antesDeGravar() {
    conferirDestinoGravavel(destino_, {.recusarEmUso = true});
    // Uma cópia morta no meio deixou o seu temporário ao lado do destino; o de uma gravação
    // viva, de qualquer processo, fica.
    const std::filesystem::path pasta = destino_.parent_path().empty() ? std::filesystem::path(".") : destino_.parent_path();
    removerTemporariosAbandonados(pasta, ".xlsx");
}

void PlanilhaMarcadaNaExecucao::concluida(const ConclusaoExecucao& conclusao) {
    criticas_.concluida(conclusao);
    gravarPlanilhaMarcada(criticas_, destino_);
}

}  // namespace orbe
