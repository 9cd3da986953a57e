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
    // O botão fica desabilitado (não seleciona tudo), mas o título se pinta como os outros.
    opcao.palette = tabela_->horizontalHeader()->palette();
    opcao.palette.setCurrentColorGroup(QPalette::Active);
    opcao.fontMetrics = tabela_->horizontalHeader()->fontMetrics();
    opcao.state = QStyle::State_Enabled | QStyle::State_Raised;
    opcao.rect = botao->rect();
    opcao.position = QStyleOptionHeader::OnlyOneSection;
    opcao.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (tabela_->model())
        opcao.text = tabela_->model()->headerData(0, Qt::Horizontal).toString();
    QStylePainter pintor(botao);
    pintor.setFont(tabela_->horizontalHeader()->font());
    pintor.drawControl(QStyle::CE_Header, opcao);
    return true;
}
