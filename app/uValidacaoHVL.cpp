// O formulário: os controles nos lugares desenhados, as fontes, a ordem de tabulação e o
// leiaute das partes de baixo quando a janela muda de tamanho.
#include "app/uValidacaoHVL.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

#include "app/abridor_arquivos.h"
#include "app/canto_grade.h"
#include "app/colunas_grade.h"
#include "app/comum_janela.h"
#include "app/edicao_mes.h"
#include "app/fonte_janela.h"
#include "app/modelo_grade.h"
#include "app/painel_situacao.h"
#include "base/sistema.h"

using namespace janela;

namespace {

// Larguras das sete colunas visíveis da grade; a 0 fica no cabeçalho vertical.
constexpr std::array<int, 7> kLargurasColunas{64, 103, 122, 196, 117, 103, 449};
constexpr int kAlturaLinhas = 24;

QString dicaGrade() {
    return QStringLiteral("Duplo clique para visualizar relatório do processamento das críticas");
}

void pintarTexto(QWidget* controle, const QColor& cor) {
    QPalette paleta = controle->palette();
    paleta.setColor(QPalette::WindowText, cor);
    controle->setPalette(paleta);
}

QLabel* novoRotulo(QWidget* pai, const char* nome, const QString& texto, QRect lugar) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setGeometry(lugar);
    return rotulo;
}

std::string lerRecurso(const QString& nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = arquivo.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TfrmValidacao::TfrmValidacao(AmbienteJanela ambiente, QWidget* pai)
    : QWidget(pai), Abrir(new DialogoAbrir(ambiente.dialogos, this)), ambiente_(std::move(ambiente)) {
    setObjectName(QStringLiteral("frmValidacao"));
    setWindowTitle(QStringLiteral(
        "ORBE - Validação de Planilhas de Pesquisa de Satisfação de Passageiros - Ano 2020"));
    logo_ = lerRecurso(QStringLiteral(":/orbe.jpg"));
    abridor_ = new AbridorArquivos(this);
    criarControles();
    criarGrade();
    definirFontesECores();
    definirOrdemTabulacao();
    criarMenuGrade();
    ligarEventos();
    resize(758, 311);  // o tamanho desenhado da área cliente
    // Menor que o desenhado, o Buscar e a grade sairiam da janela.
    setMinimumSize(758, 311);
    // Uma planilha solta na janela é escolhida como pelo Buscar.
    setAcceptDrops(true);
}

TfrmValidacao::~TfrmValidacao() {
    if (cursorOcupado_) QApplication::restoreOverrideCursor();
    // Os filhos só morrem no destrutor do QWidget, depois de grade_; a grade (e o modelo
    // sobre grade_) vai antes, para nenhum repinte ou ocultação ler a grade já destruída.
    delete grid;
    grid = nullptr;
}

void TfrmValidacao::criarControles() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QPixmap figura;
    figura.loadFromData(reinterpret_cast<const uchar*>(logo_.data()),
                        static_cast<uint>(logo_.size()), "JPG");
    Image1->setPixmap(figura);
    // O logotipo também na barra de título e na de tarefas, nos dois sistemas.
    if (!figura.isNull()) setWindowIcon(QIcon(figura));
    // Ajusta-se ao tamanho da figura (82 x 85).
    Image1->setGeometry(QRect(QPoint(8, 18), figura.isNull() ? QSize(82, 85) : figura.size()));

    Label5 = novoRotulo(this, "Label5",
                        QStringLiteral("Pesquisa de Satisfação de Passageiros  - Portaria n° 5816/2017"),
                        {111, 8, 448, 19});
    Label1 = novoRotulo(this, "Label1", QStringLiteral("Aeroporto:"), {112, 63, 53, 13});
    lblAeroporto = novoRotulo(this, "lblAeroporto", QStringLiteral("lblAeroporto"), {171, 63, 71, 13});
    Label3 = novoRotulo(this, "Label3", QStringLiteral("Arquivo:"), {112, 85, 41, 13});

    edArquivo = new QLineEdit(this);
    edArquivo->setObjectName(QStringLiteral("edArquivo"));
    edArquivo->setGeometry(171, 82, 484, 21);
    edArquivo->setReadOnly(true);

    btnAbrirArquivo = new QPushButton(QStringLiteral("Buscar"), this);
    btnAbrirArquivo->setObjectName(QStringLiteral("btnAbrirArquivo"));
    btnAbrirArquivo->setGeometry(661, 82, 84, 21);

    Label2 = novoRotulo(this, "Label2", QStringLiteral("Mês e Ano:"), {111, 112, 54, 13});

    MaskEdit1 = new EdicaoMes(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setGeometry(171, 109, 61, 21);

    btnExecutar = new QPushButton(QStringLiteral("Executar"), this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setGeometry(283, 148, 154, 22);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(126, 287, 627, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Label4 = novoRotulo(this, "Label4", QStringLiteral("Registros processados:"), {8, 291, 112, 13});

    painelSituacao_ = new PainelSituacao(this);

    btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar_->setGeometry(449, 148, 100, 22);
    btnCancelar_->hide();

    linhaPlanilhaMudou_ = new QWidget(this);
    linhaPlanilhaMudou_->setObjectName(QStringLiteral("linhaPlanilhaMudou"));
    linhaPlanilhaMudou_->setGeometry(449, 148, 296, 22);
    auto* aviso = new QLabel(QStringLiteral("A planilha foi salva de novo."), linhaPlanilhaMudou_);
    aviso->setObjectName(QStringLiteral("lblPlanilhaMudou"));
    btnValidarDeNovo_ = new QPushButton(QStringLiteral("Validar de novo"), linhaPlanilhaMudou_);
    btnValidarDeNovo_->setObjectName(QStringLiteral("btnValidarDeNovo"));
    auto* linha = new QHBoxLayout(linhaPlanilhaMudou_);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(aviso);
    linha->addWidget(btnValidarDeNovo_);
    linha->addStretch(1);
    linhaPlanilhaMudou_->hide();
    vigiaPlanilha_ = new QTimer(this);
    vigiaPlanilha_->setInterval(1000);
    lblPastaPrograma = novoRotulo(this, "lblPastaPrograma", QString(), {250, 112, 495, 13});
    mostrarPastaDoPrograma();
}

// Na linha do mês, à direita: o caminho inteiro quando cabe, senão cortado no meio; a dica
// traz a frase toda.
void TfrmValidacao::mostrarPastaDoPrograma() {
    if (ambiente_.avisosPasta.empty()) {
        lblPastaPrograma->hide();
        return;
    }
    const QString caminho = QString::fromStdString(orbe::sistema::caminhoParaMensagem(ambiente_.pastaPrograma));
    const QString rotulo = QStringLiteral("Pasta do programa: ");
    const QFontMetrics medida(lblPastaPrograma->font());
    const int livre = lblPastaPrograma->width() - medida.horizontalAdvance(rotulo);
    lblPastaPrograma->setText(rotulo + medida.elidedText(caminho, Qt::ElideMiddle, livre));
    lblPastaPrograma->setToolTip(QString::fromStdString(ambiente_.avisosPasta.front()));
    pintarTexto(lblPastaPrograma, QColor(96, 96, 96));
}

void TfrmValidacao::criarGrade() {
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(8, 184, 745, 97);
    modelo_ = new ModeloGrade(grade_, dicaGrade(), grid);
    grid->setModel(modelo_);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Linhas inteiras, uma ou várias, para copiar (Ctrl+C) como linhas separadas por tabulação.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setWordWrap(false);
    // Uma só parada do Tab: Tab e Shift+Tab saem da grade; as setas andam pelas células.
    grid->setTabKeyNavigation(false);
    grid->setToolTip(dicaGrade());
    grid->viewport()->setToolTip(dicaGrade());

    QHeaderView* titulos = grid->horizontalHeader();
    titulos->setFixedHeight(kAlturaLinhas);
    titulos->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titulos->setHighlightSections(false);
    // O clique no título ordena por aquela coluna; a grade nasce na ordem do arquivo.
    titulos->setSectionsClickable(true);
    titulos->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);

    QHeaderView* ordem = grid->verticalHeader();
    ordem->setSectionResizeMode(QHeaderView::Fixed);
    ordem->setMinimumSectionSize(1);
    ordem->setDefaultSectionSize(kAlturaLinhas);
    ordem->setFixedWidth(kLargurasColunas[0]);
    ordem->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ordem->setSectionsClickable(false);
    ordem->setHighlightSections(false);

    CantoGrade::instalar(grid);
    colunas_ = new ColunasGrade(grid, {kLargurasColunas[0], kLargurasColunas[1], kLargurasColunas[2],
                                       kLargurasColunas[3], kLargurasColunas[4], kLargurasColunas[5],
                                       kLargurasColunas[6], 0});
    // Recarregar o modelo reconstrói as seções do cabeçalho: larguras e ocultas de novo, e a
    // ordem volta a ser a do arquivo.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        colunas_->reaplicar();
    });
}

void TfrmValidacao::definirFontesECores() {
    setFont(fonteFormulario(8));
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    Label5->setFont(fonteFormulario(12));
    pintarTexto(Label5, QColor(0, 0, 128));  // navy

    QFont destaque = fonteFormulario(8);
    destaque.setBold(true);
    destaque.setUnderline(true);
    lblAeroporto->setFont(destaque);
    pintarTexto(lblAeroporto, QColor(0, 0, 255));  // blue

    for (QLabel* rotulo : {Label5, Label1, lblAeroporto, Label3, Label2, Label4}) ajustarAoTexto(rotulo);
    // Os cabeçalhos recebem do tema uma fonte própria; a grade toda fica na do formulário.
    grid->horizontalHeader()->setFont(fonteFormulario(8));
    grid->verticalHeader()->setFont(fonteFormulario(8));
}

void TfrmValidacao::definirOrdemTabulacao() {
    // edArquivo 0, MaskEdit1 1, btnAbrirArquivo 2, btnExecutar 3, grid 4; a barra não recebe foco.
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(edArquivo, MaskEdit1);
    setTabOrder(MaskEdit1, btnAbrirArquivo);
    setTabOrder(btnAbrirArquivo, btnExecutar);
    setTabOrder(btnExecutar, grid);
}
void TfrmValidacao::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Restaurar da barra de tarefas também mostra a janela; só a exibição pedida é o FormShow.
    if (!evento->spontaneous()) FormShow(this);
}

void TfrmValidacao::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    FormResize(this);
}

void TfrmValidacao::ocuparAreaDeTrabalho(const QRect& areaTrabalho) {
    setGeometry(areaTrabalho);
    setWindowState(windowState() | Qt::WindowMaximized);
}
void TfrmValidacao::FormResize(QObject*) {
    // As contas usam o tamanho externo da janela, com a moldura.
    const QSize janela = frameGeometry().size();
    const int larguraGrade = janela.width() - grid->x() - 32;
    const int alturaGrade = janela.height() - grid->y() - ProgressBar1->height() - 48;
    grid->resize(larguraGrade, alturaGrade);
    ProgressBar1->move(ProgressBar1->x(), grid->y() + grid->height() + 2);
    ProgressBar1->resize(grid->width() - ProgressBar1->x(), ProgressBar1->height());
    Label4->move(Label4->x(), ProgressBar1->y() + 4);
    // A faixa do fim fica onde a barra e o rótulo ficam durante a execução, da borda da grade
    // à outra; um pouco mais alta que a barra, para os botões.
    painelSituacao_->setGeometry(Label4->x(), ProgressBar1->y() - 3, grid->x() + grid->width() - Label4->x(),
                                 std::max(ProgressBar1->height() + 6, painelSituacao_->sizeHint().height()));
}
