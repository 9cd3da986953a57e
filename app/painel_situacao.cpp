#include "app/painel_situacao.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/comum_janela.h"
#include "base/regional.h"

namespace {

QPushButton* novoBotao(QWidget* pai, const char* nome, const QString& texto) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setAutoDefault(false);
    return botao;
}

}  // namespace

PainelSituacao::PainelSituacao(QWidget* pai) : QWidget(pai) {
    setObjectName(QStringLiteral("painelSituacao"));
    lblSituacao_ = new QLabel(this);
    lblSituacao_->setObjectName(QStringLiteral("lblSituacao"));
    lblSituacao_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edCodigoValidacao_ = new QLineEdit(this);
    edCodigoValidacao_->setObjectName(QStringLiteral("edCodigoValidacao"));
    edCodigoValidacao_->setReadOnly(true);
    btnCopiarCodigo_ = novoBotao(this, "btnCopiarCodigo", QStringLiteral("Copiar código"));
    btnAbrirRelatorio_ = novoBotao(this, "btnAbrirRelatorio", QStringLiteral("Abrir relatório"));
    btnAbrirMarcada_ = novoBotao(this, "btnAbrirMarcada", QStringLiteral("Abrir planilha marcada"));
    btnAbrirPasta_ = novoBotao(this, "btnAbrirPasta", QStringLiteral("Abrir pasta do programa"));

    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(lblSituacao_);
    linha->addWidget(edCodigoValidacao_);
    linha->addWidget(btnCopiarCodigo_);
    linha->addStretch(1);
    linha->addWidget(btnAbrirRelatorio_);
    linha->addWidget(btnAbrirMarcada_);
    linha->addWidget(btnAbrirPasta_);

    connect(btnCopiarCodigo_, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(edCodigoValidacao_->text());
        edCodigoValidacao_->selectAll();
    });
    connect(btnAbrirRelatorio_, &QPushButton::clicked, this, &PainelSituacao::abrirRelatorio);
    connect(btnAbrirMarcada_, &QPushButton::clicked, this, &PainelSituacao::abrirPlanilhaMarcada);
    connect(btnAbrirPasta_, &QPushButton::clicked, this, &PainelSituacao::abrirPastaPrograma);
    hide();
}

void PainelSituacao::mostrarSemCriticas(const QString& codigoValidacao) {
    lblSituacao_->setText(QStringLiteral("Nenhuma crítica — planilha pronta para envio. Código de validação:"));
    edCodigoValidacao_->setText(codigoValidacao);
    // O código inteiro à vista, sem rolar dentro do campo.
    edCodigoValidacao_->setMinimumWidth(
        QFontMetrics(edCodigoValidacao_->font()).horizontalAdvance(codigoValidacao + QStringLiteral("MM")));
    edCodigoValidacao_->show();
    btnCopiarCodigo_->show();
    mostrarBotoesDoFim(true);
    show();
}

void PainelSituacao::mostrarComCriticas(int criticas) {
    const QString quantas = janela::deUtf8(orbe::regional::formatarMilhar(criticas));
    lblSituacao_->setText(criticas == 1
                              ? QStringLiteral("1 crítica encontrada — corrija a planilha e valide de novo.")
                              : quantas + QStringLiteral(" críticas encontradas — corrija a planilha e valide de novo."));
    edCodigoValidacao_->hide();
    edCodigoValidacao_->clear();
    btnCopiarCodigo_->hide();
    mostrarBotoesDoFim(true);
    btnAbrirMarcada_->show();
    show();
}

void PainelSituacao::mostrarAviso(const QString& texto) {
    lblSituacao_->setText(texto);
    edCodigoValidacao_->hide();
    edCodigoValidacao_->clear();
    btnCopiarCodigo_->hide();
    mostrarBotoesDoFim(false);
    show();
}

QString PainelSituacao::texto() const { return lblSituacao_->text(); }

void PainelSituacao::mostrarBotoesDoFim(bool visiveis) {
    btnAbrirRelatorio_->setVisible(visiveis);
    // Sem críticas não há o que marcar: quem tem críticas mostra o botão depois.
    btnAbrirMarcada_->setVisible(false);
}
