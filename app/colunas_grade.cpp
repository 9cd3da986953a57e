/*
 * Keeps the grid's column widths in larguras_ and gives the last visible column whatever room is
 * left. Width changes arrive from the header's sectionResized signal, and resizes of the viewport
 * through the event filter. The ajustando_ flag separates resizes made here from the user's.
 */
#include "app/colunas_grade.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

ColunasGrade::ColunasGrade(QTableView* grade, const std::array<int, kColunas>& larguras)
    : QObject(grade), grade_(grade), area_(grade->viewport()), larguras_(larguras) {
    QHeaderView* titulos = grade_->horizontalHeader();
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setMinimumSectionSize(24);
    connect(titulos, &QHeaderView::sectionResized, this,
            [this](int coluna, int, int nova) { larguraMudou(coluna, nova); });
    area_->installEventFilter(this);
    reaplicar();
}

void ColunasGrade::reaplicar() {
    ajustando_ = true;
    grade_->setColumnHidden(0, true);
    grade_->setColumnHidden(kColunas - 1, true);
    // Without ajustando_, each of these resizes would come back through larguraMudou and trigger a
    // stretch halfway through the loop.
    for (int c = 1; c <= kUltima; ++c)
        grade_->horizontalHeader()->resizeSection(c, larguras_[static_cast<std::size_t>(c)]);
    ajustando_ = false;
    esticarUltima();
}

void ColunasGrade::esticarUltima() {
    int outras = 0;
    for (int c = 1; c < kUltima; ++c) outras += grade_->columnWidth(c);
    const int disponivel = grade_->viewport()->width() - outras;
    // With 500 px in the other columns and a stored width of 200, an 800 px viewport gives 300,
    // while a 600 px one keeps 200.
    const int largura = std::max(larguras_[kUltima], disponivel);
    if (grade_->columnWidth(kUltima) == largura) return;
    ajustando_ = true;
    grade_->horizontalHeader()->resizeSection(kUltima, largura);
    ajustando_ = false;
}

void ColunasGrade::larguraMudou(int coluna, int nova) {
    if (ajustando_ || coluna < 1 || coluna > kUltima) return;
    larguras_[static_cast<std::size_t>(coluna)] = nova;
    // Dragging the last column itself only stores its new minimum; stretching at once would undo
    // the drag.
    if (coluna != kUltima) esticarUltima();
}

bool ColunasGrade::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == area_ && evento->type() == QEvent::Resize) esticarUltima();
    return QObject::eventFilter(objeto, evento);
}
