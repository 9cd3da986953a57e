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

using layout::ColunaFixa;

// Uma linha dá no máximo uma crítica por coluna: a contagem de cada linha cabe num byte.
static_assert(std::ranges::max(layout::kColunasPorClasse) <= 255);

std::string nomeCatalogo(int classe, int posicao) {
    return itensNota(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(posicao)).str();
}

}  // namespace

VerificacaoPlanilha::VerificacaoPlanilha(planilha::PastaTrabalho& pasta,
                                         const TboHVLConcessionaria& regras,
                                         JanelaValidacao& janela, Parametros parametros,
                                         std::filesystem::path destinoCriticas, Codificacao codificacao,
                                         sistema::Sonda* sonda)
    : pasta_(pasta),
      regras_(regras),
      janela_(janela),
      p_(std::move(parametros)),
      criticas_(std::move(destinoCriticas), codificacao, sonda),
      colunaConexao_(layout::posicaoColunaFixa(p_.classe, ColunaFixa::conexao_pax)),
      colunaData_(layout::posicaoColunaFixa(p_.classe, ColunaFixa::dia_entrevista)),
      colunaHora_(layout::posicaoColunaFixa(p_.classe, ColunaFixa::hora_entrevista)),
      colunaPesquisador_(layout::posicaoColunaFixa(p_.classe, ColunaFixa::nome_pesq)) {}

std::string VerificacaoPlanilha::textoCelula(int linha, int coluna) {
    return std::string(pasta_.texto(linha, coluna));
}

void VerificacaoPlanilha::contarErro() {
    ++erros_;
    janela_.definirIerros(erros_);
}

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
        std::string texto = textoCelula(1, p);
        if (minusculasAZ(texto) == minusculasAZ(nomeCatalogo(p_.classe, p))) continue;
        const RegistroCritica registro{data, "", "", "1", maiusculasAZ(texto), analise};
        criticas_.acrescentarDoCabecalho(linhaCritica(registro));
        if (observador_) avisarObservador(1, p, texto, registro);
        contarErro();
    }
}

bool VerificacaoPlanilha::emConexao(int linha) {
    // A célula não muda dentro da linha: lida na primeira nota da linha, vale para as outras.
    if (linha == linhaDaConexao_) return conexao_;
    // O mesmo que maiusculasAZ(texto) == "S", sem montar um texto por célula de nota.
    const std::string_view texto = pasta_.texto(linha, colunaConexao_);
    conexao_ = texto.size() == 1 && (texto[0] == 'S' || texto[0] == 's');
    linhaDaConexao_ = linha;
    return conexao_;
}

TSubVoHVL VerificacaoPlanilha::validarColunaFixa(int posicao, const ShortString& t) {
    switch (*layout::colunaFixaNaPosicao(p_.classe, posicao)) {
        case ColunaFixa::aeroporto: return regras_.validaAeroportoHVL(t, p_.codigoAeroporto);
        case ColunaFixa::dia_voo:
        case ColunaFixa::dia_entrevista: return regras_.validaDataHVL(t, p_.referenciaMes);
        case ColunaFixa::hora_entrevista: return regras_.validaHoraHVL(t);
        case ColunaFixa::local_entrevista: return regras_.validaLocalEntrevistaHVL(t);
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

TSubVoHVL VerificacaoPlanilha::validarCelula(int linha, int posicao) {
    const bool nota = layout::colunaDeNota(p_.classe, posicao);
    const bool conexao = nota && emConexao(linha);
    // A vista vale enquanto a pasta está nesta linha: as regras recebem a sua cópia curta.
    const std::string_view texto = pasta_.texto(linha, posicao);
    try {
        if (nota)
            return regras_.validaNotaHVL(ShortString(texto), static_cast<std::uint8_t>(posicao),
                                         static_cast<std::uint8_t>(p_.classe), conexao);
        return validarColunaFixa(posicao, ShortString(aparar(texto)));
    } catch (const Erro& e) {
        // Diz ao usuário onde está o que a regra não conseguiu converter (o texto inteiro).
        const std::string inteiro(pasta_.texto(linha, posicao));
        throw Erro("Planilha \"" + utf8DeWin1252(pasta_.nomePlanilha(1)) + "\", célula " +
                   planilha::referenciaCelula(linha, posicao) + " (valor \"" + utf8DeWin1252(inteiro) +
                   "\"): " + e.what());
    }
}

// Data, hora, pesquisador e número são os mesmos em todas as críticas de uma linha: lidos
// na primeira delas. O nome do campo, um por posição, na primeira vez que a posição falha.
const RegistroCritica& VerificacaoPlanilha::registroDeCritica(int linha, int posicao, const TSubVoHVL& resultado) {
    RegistroCritica& registro = registroDaLinha_;
    if (linha != linhaDoRegistro_) {
        linhaDoRegistro_ = -1;  // uma leitura que falhe no meio não deixa o registro pela metade
        registro.data = ShortString(pasta_.texto(linha, colunaData_)).str();
        registro.pesquisador = ShortString(pasta_.texto(linha, colunaPesquisador_)).str();
        ShortString dado = regras_.validaHoraHVL(ShortString(pasta_.texto(linha, colunaHora_))).getDado();
        // Os caracteres 2 a 6 de dado: a hora sem os apóstrofos.
        registro.hora = dado.size() > 1 ? std::string(dado.view().substr(1, 5)) : std::string();
        registro.linha = regional::formatarMilhar(linha);
        linhaDoRegistro_ = linha;
    }
    std::string& campo = camposCatalogo_[static_cast<std::size_t>(posicao)];
    if (campo.empty()) campo = maiusculasAZ(nomeCatalogo(p_.classe, posicao));
    registro.campo = campo;
    registro.analise.assign(resultado.getMensagem().view());
    // A pasta ainda está na linha: o valor lido é o da célula criticada.
    if (observador_) avisarObservador(linha, posicao, pasta_.texto(linha, posicao), registro);
    return registro;
}

void VerificacaoPlanilha::registrarCritica(int linha, int posicao, const TSubVoHVL& resultado) {
    criticas_.acrescentar(registroDeCritica(linha, posicao, resultado));
    contarErro();
}

void VerificacaoPlanilha::verificarLinha(int linha) {
    regras_.novaLinha();
    for (int p = 1; p <= p_.quantidadeColunas; ++p) {
        TSubVoHVL resultado = validarCelula(linha, p);
        if (!resultado.getSucesso()) registrarCritica(linha, p, resultado);
    }
}

void VerificacaoPlanilha::adiantarLinha(int linha) {
    if (!classeSuportada() || erroAdiantado_ || linha != ultimaAdiantada_ + 1) return;
    ultimaAdiantada_ = linha;
    regras_.novaLinha();
    criticasPorLinha_.push_back(0);
    try {
        for (int p = 1; p <= p_.quantidadeColunas; ++p) {
            TSubVoHVL resultado = validarCelula(linha, p);
            if (resultado.getSucesso()) continue;
            criticas_.acrescentar(registroDeCritica(linha, p, resultado));
            ++criticasPorLinha_.back();
            algumaAdiantada_ = true;
        }
    } catch (...) {
        // O erro só vale quando o laço chegar a esta linha: a contagem e o cabeçalho vêm antes.
        erroAdiantado_ = std::current_exception();
    }
}

// As críticas da linha já estão gravadas: só a contagem, com as mesmas chamadas à janela.
void VerificacaoPlanilha::entregarAdiantada(int linha) {
    const int criticas = criticasPorLinha_[static_cast<std::size_t>(linha - 2)];
    for (int k = 0; k < criticas; ++k) contarErro();
    if (erroAdiantado_ && linha == ultimaAdiantada_) std::rethrow_exception(erroAdiantado_);
}

bool VerificacaoPlanilha::verificarLinhas(int quantidadeLinhas) {
    static const std::string processando = win1252DeUtf8("Processando Críticas:");
    static const std::string naoSuportada = win1252DeUtf8("Versão não suportada pelo sistema!");
    janela_.progressoMaximo(quantidadeLinhas);
    janela_.rotuloProgresso(processando);
    janela_.processarEventos();

    for (int r = 2; r <= quantidadeLinhas; ++r) {
        if (!classeSuportada() && p_.quantidadeColunas >= 1) {
            janela_.mensagemSimples(naoSuportada);
            return false;
        }
        if (r <= ultimaAdiantada_) entregarAdiantada(r);
        else verificarLinha(r);
        janela_.definirProgressoPosicao(r);
        if (r % JanelaValidacao::kLinhasPorAndamento == 0) {
            janela_.andamento(JanelaValidacao::Fase::Criticas, r);
            conferirCancelamento(janela_);
        }
    }
    std::vector<std::uint8_t>().swap(criticasPorLinha_);
    return true;
}

}  // namespace orbe
