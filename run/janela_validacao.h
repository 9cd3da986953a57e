#pragma once
// O que a validação precisa da "janela": a janela Qt, a linha de comando e os testes
// implementam esta interface. Textos em windows-1252; caminhos como std::filesystem::path.

#include <filesystem>
#include <string>

#include "base/codigo_pagina.h"
#include "base/mes_referencia.h"
#include "results/grade_resultados.h"

namespace orbe {

// O que o usuário pediu para validar, lido de uma vez no começo da execução: o que ele mudar
// na janela enquanto ela corre não muda a execução em andamento.
struct EntradasValidacao {
    std::string codigoAeroporto;     // windows-1252
    MesReferencia mes;               // o texto da edição do mês, lido uma vez
    std::filesystem::path planilha;  // vazio quando nenhuma foi escolhida
};

// Lançada onde a execução vê o cancelamento pedido; ExecucaoValidacao::executar a recebe.
struct ExecucaoCancelada {};

class JanelaValidacao {
public:
    virtual ~JanelaValidacao() = default;

    // Entradas: o aeroporto, o mês de referência e a pasta de trabalho escolhidos.
    virtual EntradasValidacao entradas() const = 0;

    // Caixas de mensagem modais.
    virtual void mensagemInformacao(const std::string& texto) = 0;   // informação, OK
    virtual bool mensagemConfirmacao(const std::string& texto) = 0;  // OK (true) / Cancelar
    virtual void mensagemSimples(const std::string& texto) = 0;      // simples, OK
    // A mesma caixa simples com o texto em UTF-8: as que nomeiam um arquivo, cujo nome pode
    // ter o que o windows-1252 não tem ("Łódź", "東京"). Sem sobrepor, o texto vai convertido.
    virtual void mensagemSimplesUtf8(const std::string& textoUtf8) { mensagemSimples(win1252DeUtf8(textoUtf8)); }
    // A caixa de erro padrão; a mensagem vem em UTF-8 (de orbe::Erro::what()).
    virtual void mensagemErro(const std::string& mensagemUtf8) = 0;

    // Cursor de espera na tela toda.
    virtual void cursorOcupado(bool ocupado) = 0;

    // Progresso: a barra e o rótulo que diz a fase, mostrados e escondidos juntos.
    virtual void progressoVisivel(bool visivel) = 0;
    virtual void progressoMaximo(int maximo) = 0;
    virtual int progressoPosicao() const = 0;
    virtual void definirProgressoPosicao(int posicao) = 0;
    virtual void rotuloProgresso(const std::string& texto) = 0;

    // Processa as mensagens pendentes da janela (duas vezes por execução).
    virtual void processarEventos() = 0;

    // Uma planilha grande leva tempo: a cada kLinhasPorAndamento linhas da leitura (contagem)
    // e do laço das críticas, a execução diz onde está, e a janela se repinta e mostra quantas
    // linhas já leu. Quem não mostra nada (a linha de comando) não precisa sobrepor.
    enum class Fase { Leitura, Criticas };
    static constexpr int kLinhasPorAndamento = 256;
    virtual void andamento(Fase fase, int linha) {
        (void)fase;
        (void)linha;
    }
    // O usuário pediu para parar. Consultado junto do andamento e entre as fases, até antes do
    // primeiro arquivo gravado: a execução então para sem mensagem (ExecucaoCancelada), e a
    // pasta do programa fica exatamente como estava.
    virtual bool cancelamentoPedido() const { return false; }

    // Resultados: a grade e a sua visibilidade; avisar depois de mudar o conteúdo.
    // Quem não mostra a grade (a linha de comando) a recebe sem as críticas da execução.
    virtual bool mostraGrade() const { return true; }
    virtual GradeResultados& grade() = 0;
    virtual void gradeAlterada() = 0;
    virtual void gradeVisivel(bool visivel) = 0;

    // O contador de erros que a janela guarda e mostra: cada crítica o atualiza na hora.
    virtual int ierros() const = 0;
    virtual void definirIerros(int valor) = 0;

    // Os bytes JPEG do logotipo da janela, gravados como "orbe.jpg" ao lado do relatório.
    virtual std::string bytesLogo() const = 0;

    // A ação "abrir" do ambiente para o relatório; o resultado não é examinado.
    virtual void abrirArquivo(const std::filesystem::path& caminho) = 0;
};

// Lança ExecucaoCancelada se o usuário pediu para parar.
inline void conferirCancelamento(const JanelaValidacao& janela) {
    if (janela.cancelamentoPedido()) throw ExecucaoCancelada{};
}

}  // namespace orbe
