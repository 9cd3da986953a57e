/*
 * Compares the header with the catalogue and delivers the validated rows in two stages.
 * receberBloco takes blocks in row order, writes their critiques and keeps only the count per row
 * and a possible error; verificarLinhas later walks the same rows, raising the error counter,
 * moving the progress and rethrowing the stored error at its row. The two stages share
 * criticasPorLinha_, ultimaRecebida_ and erroRecebido_, so the blocks have to be received before
 * verificarLinhas runs.
 */
#include "run/verificacao_planilha.h"

#include <algorithm>
#include <utility>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"
#include "rules/catalogos_itens.h"
#include "rules/layout_classes.h"

namespace orbe {

namespace {

// Uma linha dá no máximo uma crítica por coluna: a contagem de cada linha cabe num byte.
static_assert(std::ranges::max(layout::kColunasPorClasse) <= 255);

// Só as mensagens de uma célula usam o nome; uma pasta sem planilhas não tem linhas a validar.
std::string nomePrimeiraPlanilha(const planilha::PastaTrabalho& pasta) {
    try {
        return pasta.nomePlanilha(1);
    } catch (const Erro&) {
        // Only messages lose the name; the constructor can still finish.
        return {};
    }
}

std::string nomeCatalogo(int classe, int posicao) {
    return itensNota(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(posicao)).str();
}

}  // namespace

// parametros is moved into p_, so leiaute_ reads p_ instead. This depends on p_ being declared
// before leiaute_ in the class.
VerificacaoPlanilha::VerificacaoPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela,
                                         Parametros parametros, std::filesystem::path destinoCriticas,
                                         Codificacao codificacao, sistema::Sonda* sonda)
    : pasta_(pasta),
      janela_(janela),
      p_(std::move(parametros)),
      leiaute_(p_.classe, p_.quantidadeColunas, p_.codigoAeroporto, p_.referenciaMes, nomePrimeiraPlanilha(pasta)),
      criticas_(std::move(destinoCriticas), codificacao, sonda) {}

void VerificacaoPlanilha::contarErro() {
    ++erros_;
    janela_.definirIerros(erros_);
}

// Callers test observador_ first; it is dereferenced here without another test.
void VerificacaoPlanilha::avisarObservador(int linha, int posicao, std::string_view valor,
                                           const RegistroCritica& registro) {
    CriticaObservada critica;
    critica.linha = linha;
    critica.coluna = posicao;
    critica.campo = registro.campo;
    critica.valor = valor;
    critica.analise = registro.analise;
    critica.data = registro.data;
    critica.hora = registro.hora;
    critica.pesquisador = registro.pesquisador;
    observador_->critica(critica);
}

void VerificacaoPlanilha::verificarCabecalho() {
    static const std::string analise = win1252DeUtf8("Cabeçalho não está de acordo com a norma vigente.");
    const std::string data = regional::formatarData(p_.dataPlanilha);
    for (int p = 1; p <= p_.quantidadeColunas; ++p) {
        std::string texto(pasta_.texto(1, p));
        // Both sides are lowered, so a difference in A to Z case alone is not a critique.
        if (minusculasAZ(texto) == minusculasAZ(nomeCatalogo(p_.classe, p))) continue;
        // The header has no interview, so hour and researcher stay empty, the date is that of the
        // workbook and the field is the text found, not the expected one.
        const RegistroCritica registro{data, "", "", "1", maiusculasAZ(texto), analise};
        criticas_.acrescentarDoCabecalho(linhaCritica(registro));
        if (observador_) avisarObservador(1, p, texto, registro);
        contarErro();
    }
}

void VerificacaoPlanilha::receberBloco(BlocoLinhas& bloco) {
    // ultimaRecebida_ starts at 1, so the first block accepted starts at row 2. A block that
    // leaves a gap or repeats rows is ignored, which keeps criticasPorLinha_ aligned with the row
    // numbers.
    if (erroRecebido_ || bloco.primeira() != ultimaRecebida_ + 1) return;
    for (const CriticaAchada& critica : bloco.criticas) {
        criticas_.acrescentar(critica.registro);
        if (observador_) avisarObservador(critica.linha, critica.coluna, critica.valor, critica.registro);
    }
    criticasPorLinha_.insert(criticasPorLinha_.end(), bloco.criticasPorLinha.begin(), bloco.criticasPorLinha.end());
    algumaCritica_ = algumaCritica_ || !bloco.criticas.empty();
    // A linhaDoErro of 0 means no error. For a block of rows 2 to 9 that failed at 5, the last
    // received row becomes 5.
    ultimaRecebida_ = bloco.linhaDoErro ? bloco.linhaDoErro : bloco.ultima();
    erroRecebido_ = bloco.erro;
}

// As críticas da linha já estão gravadas: só a contagem, com as mesmas chamadas à janela.
void VerificacaoPlanilha::entregarRecebida(int linha) {
    // Row 2 is at index 0. The row must have been received already.
    const int criticas = criticasPorLinha_[static_cast<std::size_t>(linha - 2)];
    for (int k = 0; k < criticas; ++k) contarErro();
    // Thrown after the counting, so the critiques found in this row before the failure are in the
    // total.
    if (erroRecebido_ && linha == ultimaRecebida_) std::rethrow_exception(erroRecebido_);
}

bool VerificacaoPlanilha::verificarLinhas(int quantidadeLinhas) {
    static const std::string processando = win1252DeUtf8("Processando Críticas:");
    static const std::string naoSuportada = win1252DeUtf8("Versão não suportada pelo sistema!");
    janela_.progressoMaximo(quantidadeLinhas);
    janela_.rotuloProgresso(processando);
    janela_.processarEventos();

    for (int r = 2; r <= quantidadeLinhas; ++r) {
        // Tested inside the loop: a sheet with no row after the header shows no message and
        // returns true.
        if (!classeSuportada() && p_.quantidadeColunas >= 1) {
            janela_.mensagemSimples(naoSuportada);
            return false;
        }
        // A passada recebeu todas as linhas contadas, até a que parou com erro.
        entregarRecebida(r);
        janela_.definirProgressoPosicao(r);
        if (r % JanelaValidacao::kLinhasPorAndamento == 0) {
            janela_.andamento(JanelaValidacao::Fase::Criticas, r);
            conferirCancelamento(janela_);
        }
    }
    // The swap releases the memory, which clear() need not do. The counts are gone afterwards, so
    // the same rows cannot be delivered twice.
    std::vector<std::uint8_t>().swap(criticasPorLinha_);
    return true;
}

}  // namespace orbe
