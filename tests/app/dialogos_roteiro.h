#pragma once
// Diálogos de teste: guardam o que a janela mostrou e respondem o que o teste roteirizou,
// sem abrir nada modal.

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "app/dialogos.h"

struct CaixaMostrada {
    enum class Tipo { Informacao, Confirmacao, Simples, Erro, Pergunta, Arquivo };
    Tipo tipo;
    QString texto;   // mensagem, ou o rótulo da pergunta
    QString titulo;  // só na pergunta
    bool comCursorOcupado = false;  // o cursor de espera ainda estava na tela
    bool okPadrao = false;          // na confirmação: o OK era o botão padrão
};

class DialogosRoteiro : public DialogosJanela {
public:
    void informacao(QWidget* pai, const QString& texto) override;
    bool confirmacao(QWidget* pai, const QString& texto, bool okPadrao = false) override;
    void simples(QWidget* pai, const QString& texto) override;
    void erro(QWidget* pai, const QString& texto) override;
    std::optional<QString> perguntarTexto(QWidget* pai, const QString& titulo,
                                          const QString& rotulo, const QString& padrao) override;
    std::optional<QString> escolherArquivo(QWidget* pai, const QString& pastaInicial) override;

    // Respostas, na ordem; sem resposta roteirizada a pergunta e o arquivo são cancelados
    // e a confirmação é Cancelar.
    std::deque<std::optional<QString>> respostasPergunta;
    std::deque<std::optional<QString>> arquivosEscolhidos;
    std::deque<bool> respostasConfirmacao;

    std::vector<CaixaMostrada> mostradas;
    std::vector<QString> padroesPergunta;
    std::vector<QString> pastasIniciais;  // de cada diálogo Abrir

    int quantas(CaixaMostrada::Tipo tipo) const;
    std::vector<QString> textos(CaixaMostrada::Tipo tipo) const;
};
