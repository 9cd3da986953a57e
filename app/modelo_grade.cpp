#include "app/modelo_grade.h"

#include <exception>
#include <utility>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "results/arquivo_criticas.h"

ModeloGrade::ModeloGrade(orbe::GradeResultados& grade, QString dica, QObject* pai)
    : QAbstractTableModel(pai), grade_(grade), dica_(std::move(dica)) {}

int ModeloGrade::rowCount(const QModelIndex& pai) const {
    if (pai.isValid()) return 0;
    return grade_.quantidadeLinhas() - 1;
}

int ModeloGrade::columnCount(const QModelIndex& pai) const {
    if (pai.isValid()) return 0;
    return orbe::GradeResultados::kColunas;
}

QString ModeloGrade::textoCelula(int linha, int coluna) const {
    std::string_view win1252 = grade_.celula(linha, coluna);
    if (grade_.mudancaDoArquivoVista() && !recargaPedida_) {
        // Não no meio da pintura: a quantidade de linhas pode mudar com a recarga.
        recargaPedida_ = true;
        QMetaObject::invokeMethod(const_cast<ModeloGrade*>(this), &ModeloGrade::recarregarDoArquivo, Qt::QueuedConnection);
    }
    if (win1252.empty()) return {};
    return QString::fromStdString(orbe::utf8DeWin1252(win1252));
}

void ModeloGrade::recarregarDoArquivo() {
    recargaPedida_ = false;
    QString falha;
    beginResetModel();
    try {
        orbe::recarregarGradeSeMudou(grade_);
    } catch (const std::exception& e) {
        falha = QString::fromStdString(orbe::mensagemDaExcecao(e));
    }
    endResetModel();
    emit arquivoCriticasMudou(falha);
}

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    switch (papel) {
        case Qt::DisplayRole:
            return textoCelula(indice.row() + 1, indice.column());
        case Qt::ToolTipRole:
            return dica_;
        default:
            return {};
    }
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel == Qt::ToolTipRole) return dica_;
    if (papel != Qt::DisplayRole) return {};
    if (orientacao == Qt::Horizontal) return textoCelula(0, secao);
    return textoCelula(secao + 1, 0);
}

Qt::ItemFlags ModeloGrade::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ModeloGrade::recarregar() {
    beginResetModel();
    endResetModel();
}
