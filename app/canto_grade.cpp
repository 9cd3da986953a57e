#include "app/canto_grade.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>

CantoGrade::CantoGrade(QTableView* tabela, QObject* pai) : QObject(pai), tabela_(tabela) {}

void CantoGrade::instalar(QTableView* tabela) {
    // O botão de canto é o único QAbstractButton filho direto da tabela.
    auto* botao = tabela->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (!botao) return;
    botao->setEnabled(false);  // não seleciona a grade toda
    botao->installEventFilter(new CantoGrade(tabela, botao));
}

bool CantoGrade::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::Paint) return QObject::eventFilter(objeto, evento);
    auto* botao = static_cast<QAbstractButton*>(objeto);
    QStyleOptionHeader opcao;
    opcao.initFrom(botao);
    opcao.state = QStyle::State_Enabled | QStyle::State_Raised;
    opcao.rect = botao->rect();
    opcao.position = QStyleOptionHeader::OnlyOneSection;
    opcao.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (tabela_->model())
        opcao.text = tabela_->model()->headerData(0, Qt::Horizontal).toString();
    QStylePainter pintor(botao);
    pintor.drawControl(QStyle::CE_Header, opcao);
    return true;
}
