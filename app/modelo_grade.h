#pragma once
// A grade de resultados vista pelo QTableView, sem itens por célula: cada pedido lê o valor do
// núcleo e converte windows-1252 para UTF-8 aqui, na fronteira com o Qt.
// Linha 0 da grade (os títulos) é o cabeçalho horizontal; a coluna 0 (a ordem) aparece no
// cabeçalho vertical, fixo como a coluna fixa; linhas do modelo = linhas 1.. da grade.
// As colunas do modelo são as da grade (0 a 7); a janela oculta a 0 e a 7.
// Ordenar por uma coluna (o clique no título) não mexe na grade: o modelo guarda a ordem das
// linhas à parte; a ordem de cada crítica segue no cabeçalho vertical.
// Quando uma leitura acha o arquivo de críticas regravado por outro programa, o modelo lê a
// grade de novo do arquivo (fora da pintura em curso) e avisa por arquivoCriticasMudou.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "results/grade_resultados.h"

class ModeloGrade : public QAbstractTableModel {
    Q_OBJECT

public:
    ModeloGrade(orbe::GradeResultados& grade, QString dica, QObject* pai = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

    // Coluna -1: a ordem da grade (a do arquivo de críticas).
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

    // A grade mudou por fora (execução, leitura do arquivo de críticas): tudo de novo, na ordem
    // da grade.
    void recarregar();

    // A linha da grade (1 em diante) mostrada na linha `linhaModelo` do modelo.
    int linhaDaGrade(int linhaModelo) const;

signals:
    // Depois de lida de novo; `falha` vazia, ou a mensagem quando o arquivo já não serve (a
    // grade fica então sem as linhas dele).
    void arquivoCriticasMudou(const QString& falha);

private:
    QString textoCelula(int linha, int coluna) const;
    void recarregarDoArquivo();

    orbe::GradeResultados& grade_;
    QString dica_;
    std::vector<int> ordem_;  // vazio: a ordem da grade
    mutable bool recargaPedida_ = false;
};
