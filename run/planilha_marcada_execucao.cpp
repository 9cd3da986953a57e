#include "run/planilha_marcada_execucao.h"

#include <algorithm>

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

// O que a cópia conta do fim da execução.
planilha::ConteudoPlanilhaMarcada conteudoDoFim(const CriticasDaExecucao& criticas) {
    const ConclusaoExecucao& conclusao = *criticas.conclusao();
    planilha::ConteudoPlanilhaMarcada conteudo;
    conteudo.linhas = conclusao.quantidadeLinhas;
    conteudo.colunas = conclusao.quantidadeColunas;
    conteudo.textosOrigem = planilha::ModoTexto::Utf8;
    conteudo.quantidadeCriticas = criticas.quantidade();
    conteudo.porCampo = paraResumo(criticas.porCampo());
    conteudo.porTipoMensagem = paraResumo(criticas.porTipoMensagem());
    conteudo.validacao.caminhoUtf8 = sistema::utf8DoCaminho(conclusao.planilha);
    conteudo.validacao.aeroporto = conclusao.codigoAeroporto;
    conteudo.validacao.mes = conclusao.textoMes;
    conteudo.validacao.validadaEm = regional::formatarDataHora(conclusao.momento);
    conteudo.validacao.linhas = conclusao.quantidadeLinhas;
    return conteudo;
}

// As críticas guardadas em `leitor`, na ordem do arquivo de críticas, com os textos dele (CR e
// LF viram branco).
std::function<bool(planilha::MarcaCritica&)> criticasGuardadas(CriticasDaExecucao::Leitor& leitor, std::string& campo,
                                                               std::string& analise) {
    return [&](planilha::MarcaCritica& marca) {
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
}

void conferirConcluidaEInalterada(CriticasDaExecucao& criticas) {
    if (!criticas.conclusao()) throw Erro("A planilha marcada só existe depois de uma validação concluída.");
    const ConclusaoExecucao& conclusao = *criticas.conclusao();
    if (!criticas.identidadePlanilha() || sistema::identidadeArquivo(conclusao.planilha) != criticas.identidadePlanilha())
        throw Erro("A planilha " + sistema::caminhoParaMensagem(conclusao.planilha) +
                   " mudou depois da validação; valide-a de novo para ter a planilha marcada.");
}

}  // namespace

void gravarPlanilhaMarcada(CriticasDaExecucao& criticas, const std::filesystem::path& destino, int linhaEmFoco,
                           int colunaEmFoco) {
    conferirConcluidaEInalterada(criticas);
    // Os textos como o arquivo os guarda: a cópia mostra as células como a planilha as mostra.
    std::unique_ptr<planilha::PastaTrabalho> pasta =
        planilha::abrirPastaTrabalho(criticas.conclusao()->planilha, planilha::ModoTexto::Utf8);
    CriticasDaExecucao::Leitor leitor = criticas.percorrer();
    std::string campo, analise;
    planilha::ConteudoPlanilhaMarcada conteudo = conteudoDoFim(criticas);
    conteudo.proximaCritica = criticasGuardadas(leitor, campo, analise);
    conteudo.origem = pasta.get();
    conteudo.linhaEmFoco = linhaEmFoco;
    conteudo.colunaEmFoco = colunaEmFoco;
    planilha::gravarPlanilhaMarcada(conteudo, destino);
}

PlanilhaMarcadaNaExecucao::PlanilhaMarcadaNaExecucao(CriticasDaExecucao& criticas, std::filesystem::path destino)
    : criticas_(criticas), destino_(std::move(destino)) {}

PlanilhaMarcadaNaExecucao::~PlanilhaMarcadaNaExecucao() = default;

void PlanilhaMarcadaNaExecucao::iniciada(const InicioExecucao& inicio) {
    criticas_.iniciada(inicio);
    montagem_.reset();
    planilha::OrigemMarcada origem;
    // Aberta pela montagem, na thread dela: a validação não espera a tabela de textos.
    origem.abrir = [caminho = inicio.planilha] {
        return planilha::abrirPastaTrabalho(caminho, planilha::ModoTexto::Utf8);
    };
    origem.textos = planilha::ModoTexto::Utf8;
    origem.colunas = inicio.quantidadeColunas;
    // Até quatro trabalhadores, dos núcleos da validação: com oito a cópia não andava mais
    // depressa e a memória crescia uns 10 MiB por trabalhador (fatias e trechos em curso).
    origem.trabalhadores = std::clamp(inicio.nucleos, 1, 4);
    montagem_ = std::make_unique<planilha::MontagemPlanilhaMarcada>(origem);
}

void PlanilhaMarcadaNaExecucao::critica(const CriticaObservada& critica) {
    criticas_.critica(critica);
    if (!montagem_) return;
    // Os textos como o arquivo de críticas os guarda (CR e LF viram branco); quase sempre já são.
    auto comoNoArquivo = [](std::string_view texto, std::string& copia) -> std::string_view {
        if (texto.find_first_of("\r\n") == std::string_view::npos) return texto;
        copia = textoDeRegistro(texto);
        return copia;
    };
    planilha::MarcaCritica marca;
    marca.linha = critica.linha;
    marca.coluna = critica.coluna;
    marca.campo = comoNoArquivo(critica.campo, campo_);
    marca.valor = critica.valor;
    marca.critica = comoNoArquivo(critica.analise, analise_);
    montagem_->critica(marca);
}

void PlanilhaMarcadaNaExecucao::validadasAte(int linha) {
    criticas_.validadasAte(linha);
    if (montagem_) montagem_->validadasAte(linha);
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
    if (!montagem_) return gravarPlanilhaMarcada(criticas_, destino_);
    conferirConcluidaEInalterada(criticas_);
    // Todas as críticas já passaram pela montagem: não precisam estar guardadas.
    std::unique_ptr<planilha::MontagemPlanilhaMarcada> montagem = std::move(montagem_);
    montagem->gravar(conteudoDoFim(criticas_), destino_);
}

}  // namespace orbe
