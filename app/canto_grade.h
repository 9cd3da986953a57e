#pragma once
// O canto do QTableView (acima do cabeçalho vertical) desenhado como título: mostra o
// título da coluna 0 da grade ("Ordem"), que fica no cabeçalho vertical.

#include <QObject>

class QTableView;

class CantoGrade : public QObject {
public:
    // Instala no botão de canto da tabela; o objeto pertence a esse botão.
    static void instalar(QTableView* tabela);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    CantoGrade(QTableView* tabela, QObject* pai);
    QTableView* tabela_;
};
