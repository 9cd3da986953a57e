#pragma once
// As colunas da grade: começam nas larguras desenhadas, o usuário as alarga ou estreita pelo
// título, e a última (a análise) se estica até a borda da grade, nunca abaixo da largura que
// tinha. Recarregar o modelo (o Qt refaz as seções) devolve as larguras que o usuário deixou.

#include <QObject>
#include <array>

class QTableView;
class QWidget;

class ColunasGrade : public QObject {
public:
    static constexpr int kColunas = 8;
    // larguras: as das colunas 0 a 7; a 0 e a 7 ficam ocultas; a última visível é a 6.
    ColunasGrade(QTableView* grade, const std::array<int, kColunas>& larguras);

    // Depois de o modelo ser recarregado: ocultas, larguras e o esticamento de novo.
    void reaplicar();
    // A grade mudou de tamanho.
    void esticarUltima();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static constexpr int kUltima = 6;
    void larguraMudou(int coluna, int nova);

    QTableView* grade_;
    // Guardada na construção: na destruição da grade o filtro ainda recebe eventos da área e
    // a grade já não é uma QTableView inteira (chamar viewport() nela é comportamento indefinido).
    QWidget* area_;
    std::array<int, kColunas> larguras_;
    bool ajustando_ = false;  // as mudanças feitas aqui não são escolhas do usuário
};
