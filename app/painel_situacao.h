#pragma once
// A faixa de baixo da janela depois de uma execução (no lugar da barra de progresso, que a
// execução esconde ao terminar): o fim dito em palavras, o código de validação num campo que
// se seleciona e copia, e os botões que abrem o relatório, a planilha marcada e a pasta do
// programa. Também diz quando o mês escolhido não tem validação guardada.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class PainelSituacao : public QWidget {
    Q_OBJECT

public:
    explicit PainelSituacao(QWidget* pai);

    // Uma execução concluída sem críticas: o código ("ORBE-…") à vista, com o botão de copiar.
    void mostrarSemCriticas(const QString& codigoValidacao);
    // Uma execução concluída com críticas: quantas.
    void mostrarComCriticas(int criticas);
    // Só um aviso (mês sem validação guardada, execução cancelada), sem os botões do relatório
    // e da planilha marcada.
    void mostrarAviso(const QString& texto);

    QString texto() const;

signals:
    void abrirRelatorio();
    void abrirPlanilhaMarcada();
    void abrirPastaPrograma();

private:
    void mostrarBotoesDoFim(bool visiveis);

    QLabel* lblSituacao_;
    QLineEdit* edCodigoValidacao_;
    QPushButton* btnCopiarCodigo_;
    QPushButton* btnAbrirRelatorio_;
    QPushButton* btnAbrirMarcada_;
    QPushButton* btnAbrirPasta_;
};
