#pragma once
// O MaskEdit1: máscara de mês e ano "!99/0000;1;_" — duas posições de mês que podem ficar
// em branco, a barra, quatro posições de ano obrigatórias. Posição não digitada lê-se como
// branco: intocada, a edição lê "  /    ". Pelo "!", a barra digitada depois de um só
// dígito de mês o alinha à direita: "3/2020" lê " 3/2020".

#include <QLineEdit>
#include <QString>

#include "base/mes_referencia.h"

class EdicaoMes : public QLineEdit {
    Q_OBJECT

public:
    explicit EdicaoMes(QWidget* pai = nullptr);

    // Os 7 caracteres como a validação os lê (brancos no lugar das posições vazias).
    QString textoMes() const;
    // O mesmo texto como a validação o recebe, lido uma vez.
    orbe::MesReferencia mesReferencia() const;

    // A saída acabou de ser recusada e o foco ainda vai voltar: o clique que tirou o foco
    // daqui não vale.
    bool recusaPendente() const { return recusaPendente_; }

    // Mensagem da recusa ao sair com o ano incompleto.
    static QString mensagemEntradaInvalida();

signals:
    // Perdeu o foco com um texto aceitável (dispara o MaskEdit1Exit).
    void saiu();
    // Tentou sair depois de mudar o texto com o ano incompleto; o foco volta para cá.
    void entradaRecusada();
    // Uma tecla solta (dispara o MaskEdit1KeyUp); quem trata aceita o evento para "zerar" a tecla.
    void teclaSolta(QKeyEvent* evento);

protected:
    void focusOutEvent(QFocusEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void recusarSaida();
    void alinharMesADireita();
    // Texto da última saída aceita, para o Esc desfazer as alterações.
    QString textoAceito_;
    // Só conta o Enter solto cujo aperto chegou a esta edição.
    bool enterApertadoAqui_ = false;
    bool recusaPendente_ = false;
};
