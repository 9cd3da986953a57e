#include "app/modelo_grade.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    ordem_.clear();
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
            return textoCelula(linhaDaGrade(indice.row()), indice.column());
        case Qt::ToolTipRole: {
            // O texto inteiro da célula (a coluna pode cortá-lo), e a dica de sempre.
            const QString texto = textoCelula(linhaDaGrade(indice.row()), indice.column());
            return texto.isEmpty() ? dica_ : texto + QStringLiteral("\n\n") + dica_;
        }
        default:
            return {};
    }
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel == Qt::ToolTipRole) return dica_;
    if (papel != Qt::DisplayRole) return {};
    if (orientacao == Qt::Horizontal) return textoCelula(0, secao);
    return textoCelula(linhaDaGrade(secao), 0);
}

Qt::ItemFlags ModeloGrade::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ModeloGrade::recarregar() {
    beginResetModel();
    ordem_.clear();
    endResetModel();
}

int ModeloGrade::linhaDaGrade(int linhaModelo) const {
    if (ordem_.empty() || linhaModelo < 0 || linhaModelo >= static_cast<int>(ordem_.size())) return linhaModelo + 1;
    return ordem_[static_cast<std::size_t>(linhaModelo)];
}

namespace {

// A chave de ordenação de um texto da coluna: a data dd/mm/aaaa vira aaaammdd e o número da
// linha (com ponto de milhar) vira algarismos alinhados à direita, para a ordem ser a de data e
// a de número; os demais textos valem como estão.
std::string chaveOrdenacao(int coluna, std::string_view texto) {
    if (coluna == 1 && texto.size() == 10 && texto[2] == '/' && texto[5] == '/')
        return std::string(texto.substr(6, 4)) + std::string(texto.substr(3, 2)) + std::string(texto.substr(0, 2));
    if (coluna == 0 || coluna == 4) {
        std::string algarismos;
        for (char c : texto)
            if (c >= '0' && c <= '9') algarismos += c;
        if (algarismos.size() == texto.size() - static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '.')))
            return std::string(12 - std::min<std::size_t>(12, algarismos.size()), '0') + algarismos;
    }
    return std::string(texto);
}

}  // namespace

void ModeloGrade::sort(int coluna, Qt::SortOrder ordem) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> linhasAntes;
    for (const QModelIndex& i : antes) linhasAntes.push_back(linhaDaGrade(i.row()));
    ordem_.clear();
    const int linhas = rowCount();
    if (coluna >= 0 && coluna < columnCount() && linhas > 1) {
        // As chaves lidas uma vez, em ordem (a grade pode vir do disco): a comparação não lê a grade.
        std::vector<std::string> chaves(static_cast<std::size_t>(linhas));
        for (int r = 0; r < linhas; ++r) chaves[static_cast<std::size_t>(r)] = chaveOrdenacao(coluna, grade_.celula(r + 1, coluna));
        std::vector<int> indices(static_cast<std::size_t>(linhas));
        for (int r = 0; r < linhas; ++r) indices[static_cast<std::size_t>(r)] = r;
        std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
            const auto& ka = chaves[static_cast<std::size_t>(a)];
            const auto& kb = chaves[static_cast<std::size_t>(b)];
            return ordem == Qt::AscendingOrder ? ka < kb : kb < ka;
        });
        ordem_.resize(indices.size());
        for (std::size_t r = 0; r < indices.size(); ++r) ordem_[r] = indices[r] + 1;
    }
    // A seleção e o item atual seguem as suas linhas.
    std::vector<int> posicao(static_cast<std::size_t>(linhas) + 1, 0);
    for (int r = 0; r < linhas; ++r) posicao[static_cast<std::size_t>(linhaDaGrade(r))] = r;
    QModelIndexList depois;
    for (std::size_t k = 0; k < static_cast<std::size_t>(antes.size()); ++k) {
        const int linhaGrade = linhasAntes[k];
        depois.push_back(linhaGrade >= 1 && linhaGrade <= linhas
                             ? index(posicao[static_cast<std::size_t>(linhaGrade)], antes[static_cast<qsizetype>(k)].column())
                             : QModelIndex());
    }
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
