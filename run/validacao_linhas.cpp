/*
 * Checks the interview rows of a block, cell by cell, and turns what the rules refuse into
 * critiques stored in that block. Control goes from block to row to cell; a cell goes either to
 * the grade rule, together with the connection flag of its row, or to the rule of its fixed
 * column. Layout and rules are only read, while the cached connection flag changes from row to
 * row. An exception raised while a row is checked does not leave validar: it is stored in the
 * block with the row number, for the receiver to raise later.
 */
#include "run/validacao_linhas.h"

#include <utility>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/texto_util.h"
#include "rules/catalogos_itens.h"
#include "rules/layout_classes.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

using layout::ColunaFixa;

// The four column positions are computed from the member classe, so classe has to stay declared
// before them in the struct: members are initialised in declaration order.
LeiauteValidacao::LeiauteValidacao(int classe_, int quantidadeColunas_, std::string codigoAeroporto_,
                                   ShortString referenciaMes_, std::string nomePlanilha_)
    : classe(classe_),
      quantidadeColunas(quantidadeColunas_),
      codigoAeroporto(std::move(codigoAeroporto_)),
      referenciaMes(std::move(referenciaMes_)),
      nomePlanilha(std::move(nomePlanilha_)),
      colunaConexao(layout::posicaoColunaFixa(classe, ColunaFixa::conexao_pax)),
      colunaData(layout::posicaoColunaFixa(classe, ColunaFixa::dia_entrevista)),
      colunaHora(layout::posicaoColunaFixa(classe, ColunaFixa::hora_entrevista)),
      colunaPesquisador(layout::posicaoColunaFixa(classe, ColunaFixa::nome_pesq)) {
    // Positions start at 1, so campos[0] stays empty. The second limit stops at 255, the last
    // index of the array and also the largest value the uint8_t cast can carry.
    for (int p = 1; p <= quantidadeColunas && p < static_cast<int>(campos.size()); ++p)
        campos[static_cast<std::size_t>(p)] =
            maiusculasAZ(itensNota(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(p)).str());
}

bool ValidacaoLinhas::emConexao(const BlocoLinhas& bloco, int linha) {
    // A célula não muda dentro da linha: lida na primeira nota da linha, vale para as outras.
    if (linha == linhaDaConexao_) return conexao_;
    // O mesmo que maiusculasAZ(texto) == "S", sem montar um texto por célula de nota.
    const std::string_view texto = bloco.texto(linha, l_.colunaConexao);
    conexao_ = texto.size() == 1 && (texto[0] == 'S' || texto[0] == 's');
    // Marked only after the read has worked: if texto throws, the cache still belongs to the
    // earlier row.
    linhaDaConexao_ = linha;
    return conexao_;
}

// posicao must be a fixed column of the class, because the lookup result is dereferenced directly.
// validarCelula keeps this rule by sending grade columns to validaNotaHVL instead.
TSubVoHVL ValidacaoLinhas::validarColunaFixa(int posicao, const ShortString& t) const {
    switch (*layout::colunaFixaNaPosicao(l_.classe, posicao)) {
        case ColunaFixa::aeroporto: return regras_.validaAeroportoHVL(t, l_.codigoAeroporto);
        case ColunaFixa::dia_voo:
        case ColunaFixa::dia_entrevista: return regras_.validaDataHVL(t, l_.referenciaMes);
        case ColunaFixa::hora_entrevista: return regras_.validaHoraHVL(t);
        case ColunaFixa::local_entrevista: return regras_.validaLocalEntrevistaHVL(t);
        // One name rule serves four columns; the second argument, 1 to 4, is what differs between
        // the calls.
        case ColunaFixa::nome_pesq: return regras_.validaNomeHVL(t, 1);
        case ColunaFixa::nome_pax: return regras_.validaNomeHVL(t, 2);
        case ColunaFixa::contato_pax: return regras_.validaNomeHVL(t, 3);
        case ColunaFixa::genero: return regras_.validaSexoHVL(t);
        case ColunaFixa::idade: return regras_.validaIdadeHVL(t);
        case ColunaFixa::escolaridade: return regras_.validaEscolaridadeHVL(t);
        case ColunaFixa::tipo_voo: return regras_.validaTipoVooHVL(t);
        case ColunaFixa::num_voo: return regras_.validaNumeroVoo(t);
        case ColunaFixa::empresa_aerea: return regras_.validaEmpresaHVL(t);
        case ColunaFixa::qt_embarque: return regras_.validaQtEmbarqueHVL(t);
        case ColunaFixa::destino_final: return regras_.validaNomeHVL(t, 4);
        case ColunaFixa::tipo_acesso: return regras_.validaTipoAcessoHVL(t);
        case ColunaFixa::conexao_pax: return regras_.validaConexaoPax(t);
        case ColunaFixa::nota_geral: return regras_.validaNotaGeralHVL(t);
    }
    return {};
}

TSubVoHVL ValidacaoLinhas::validarCelula(const BlocoLinhas& bloco, int linha, int posicao) {
    const bool nota = layout::colunaDeNota(l_.classe, posicao);
    const bool conexao = nota && emConexao(bloco, linha);
    const std::string_view texto = bloco.texto(linha, posicao);
    try {
        // Grade text reaches its rule as it is in the cell, surrounding spaces included; text of
        // fixed columns is trimmed first.
        if (nota)
            return regras_.validaNotaHVL(ShortString(texto), static_cast<std::uint8_t>(posicao),
                                         static_cast<std::uint8_t>(l_.classe), conexao);
        return validarColunaFixa(posicao, ShortString(aparar(texto)));
    } catch (const Erro& e) {
        // Diz ao usuário onde está o que a regra não conseguiu converter (o texto inteiro).
        throw Erro("Planilha \"" + utf8DeWin1252(l_.nomePlanilha) + "\", célula " +
                   planilha::referenciaCelula(linha, posicao) + " (valor \"" + utf8DeWin1252(std::string(texto)) +
                   "\"): " + e.what());
    }
}

// Data, hora, pesquisador e número são os mesmos em todas as críticas de uma linha.
void ValidacaoLinhas::preencherRegistro(const BlocoLinhas& bloco, int linha, RegistroCritica& registro) const {
    // Leaves campo and analise for validarLinha to fill, since these differ between critiques of
    // the same row.
    registro.data = ShortString(bloco.texto(linha, l_.colunaData)).str();
    registro.pesquisador = ShortString(bloco.texto(linha, l_.colunaPesquisador)).str();
    // The hour goes through its rule again because the record takes the rule's form of it, not the
    // cell text. If dado is '14:30' with its apostrophes, substr(1, 5) gives 14:30. The size test
    // covers an empty dado, on which substr(1, 5) would throw.
    ShortString dado = regras_.validaHoraHVL(ShortString(bloco.texto(linha, l_.colunaHora))).getDado();
    // Os caracteres 2 a 6 de dado: a hora sem os apóstrofos.
    registro.hora = dado.size() > 1 ? std::string(dado.view().substr(1, 5)) : std::string();
    registro.linha = regional::formatarMilhar(linha);
}

void ValidacaoLinhas::validarLinha(const BlocoLinhas& bloco, int linha, std::vector<CriticaAchada>& criticas,
                                   std::uint8_t& quantas) {
    // The vector already holds critiques of earlier rows. An index is kept, not a reference,
    // because push_back may move the elements.
    const std::size_t primeira = criticas.size();
    for (int p = 1; p <= l_.quantidadeColunas; ++p) {
        TSubVoHVL resultado = validarCelula(bloco, linha, p);
        if (resultado.getSucesso()) continue;
        // Montada à parte: uma leitura que falhe no meio não deixa a crítica pela metade.
        CriticaAchada critica;
        critica.linha = linha;
        critica.coluna = p;
        // With three refusals in a row, the shared fields are read once and copied twice; campo
        // and analise are then overwritten below.
        if (criticas.size() == primeira) preencherRegistro(bloco, linha, critica.registro);
        else critica.registro = criticas[primeira].registro;
        critica.registro.campo = l_.campos[static_cast<std::size_t>(p)];
        critica.registro.analise.assign(resultado.getMensagem().view());
        critica.valor = bloco.texto(linha, p);
        criticas.push_back(std::move(critica));
        // Counted right after the push, so the count still matches the vector when a later cell of
        // the row throws.
        ++quantas;
    }
}

void ValidacaoLinhas::validar(BlocoLinhas& bloco) {
    bloco.criticasPorLinha.assign(static_cast<std::size_t>(bloco.quantidade()), 0);
    for (int linha = bloco.primeira(); linha <= bloco.ultima(); ++linha) {
        try {
            validarLinha(bloco, linha, bloco.criticas,
                         bloco.criticasPorLinha[static_cast<std::size_t>(linha - bloco.primeira())]);
        } catch (...) {
            // O erro só vale quando a gravação chegar a esta linha; as seguintes não contam.
            bloco.linhaDoErro = linha;
            bloco.erro = std::current_exception();
            // Keeps the entry of the failing row, which counts the critiques found before the
            // failure. A block starting at row 2 that fails at row 5 keeps 5 - 2 + 1 = 4 entries.
            bloco.criticasPorLinha.resize(static_cast<std::size_t>(linha - bloco.primeira() + 1));
            return;
        }
    }
}

}  // namespace orbe
