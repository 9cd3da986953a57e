#include "app/uValidacaoHVL.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <utility>

#include "app/canto_grade.h"
#include "app/edicao_mes.h"
#include "app/fonte_janela.h"
#include "app/modelo_grade.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/falhas_sistema.h"
#include "base/short_string.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"
#include "results/exportacao_resultados.h"
#include "results/relatorio.h"
#include "run/arquivo_aeroporto.h"
#include "run/planilha_marcada_execucao.h"
#include "sheet/exportacao.h"

namespace {

constexpr int kTeclaEnter = 13;  // o código da tecla Enter no MaskEdit1KeyUp

// Larguras das sete colunas visíveis da grade; a 0 fica no cabeçalho vertical.
constexpr std::array<int, 7> kLargurasColunas{64, 103, 122, 196, 117, 103, 449};
constexpr int kAlturaLinhas = 24;

QString deWin1252(std::string_view texto) {
    return QString::fromStdString(orbe::utf8DeWin1252(texto));
}

std::string paraWin1252(const QString& texto) {
    return orbe::win1252DeUtf8(texto.toStdString());
}

QString dicaGrade() {
    return QStringLiteral("Duplo clique para visualizar relatório do processamento das críticas");
}

void pintarTexto(QWidget* controle, const QColor& cor) {
    QPalette paleta = controle->palette();
    paleta.setColor(QPalette::WindowText, cor);
    controle->setPalette(paleta);
}

const char kLarguraDesenhada[] = "larguraDesenhada";

QLabel* novoRotulo(QWidget* pai, const char* nome, const QString& texto, QRect lugar) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setGeometry(lugar);
    rotulo->setProperty(kLarguraDesenhada, lugar.width());
    return rotulo;
}

// Os rótulos se ajustam ao texto, como no formulário desenhado; as larguras da tabela são as
// da Tahoma, e outra fonte pode pedir um pouco mais (nunca menos que o desenhado).
void ajustarAoTexto(QLabel* rotulo) {
    const int desenhada = rotulo->property(kLarguraDesenhada).toInt();
    rotulo->resize(std::max(desenhada, rotulo->sizeHint().width()), rotulo->height());
}

void definirTexto(QLabel* rotulo, const QString& texto) {
    rotulo->setText(texto);
    ajustarAoTexto(rotulo);
}

std::string lerRecurso(const QString& nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = arquivo.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Código de tecla do MaskEdit1KeyUp: o Enter é 13; as demais só precisam não ser 13.
int codigoTecla(const QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) return kTeclaEnter;
    return evento->key() == kTeclaEnter ? -1 : evento->key();
}

// Enter ou o Enter do teclado numérico, sem Ctrl, Alt nem Shift.
bool ehEnterSimples(const QKeyEvent* evento) {
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    return enter && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Marca a execução em curso enquanto vive, em qualquer saída.
class MarcaExecucao {
public:
    explicit MarcaExecucao(bool& emExecucao) : emExecucao_(emExecucao) { emExecucao_ = true; }
    ~MarcaExecucao() { emExecucao_ = false; }
    MarcaExecucao(const MarcaExecucao&) = delete;
    MarcaExecucao& operator=(const MarcaExecucao&) = delete;

private:
    bool& emExecucao_;
};

// O que gravarCodigoAeroporto gravaria: texto curto, a-z em maiúsculas.
std::string codigoDaResposta(const std::string& resposta) {
    return orbe::maiusculasAZ(orbe::ShortString(resposta).view());
}

// "aaaammdd_hhmmss", para nomes de arquivo.
std::string carimbo(const orbe::DataHora& momento) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d%02d%02d_%02d%02d%02d", momento.data.ano, momento.data.mes,
                  momento.data.dia, momento.hora, momento.minuto, momento.segundo);
    return texto;
}

// Cada pasta que a janela abre para ver é nova: NOME.xlsx, com _2, _3... quando o nome já
// existe. O arquivo nasce vazio e exclusivo: duas janelas ao mesmo tempo nunca ficam com o
// mesmo nome.
std::filesystem::path reservarNomeLivre(const std::filesystem::path& pasta, const std::string& nome) {
    for (int n = 1;; ++n) {
        const std::string sufixo = n == 1 ? std::string() : orbe::concatenar({"_", std::to_string(n)});
        const std::filesystem::path destino = pasta / orbe::concatenar({nome, sufixo, ".xlsx"});
        const std::error_code erro = orbe::sistema::criarArquivoVazio(destino);
        if (!erro) return destino;
        if (erro != std::errc::file_exists) throw orbe::Erro(orbe::sistema::mensagemFalhaGravacao(destino, erro));
    }
}

// A ação "abrir" do ambiente gráfico; openUrl falso: nenhum programa abriu o arquivo.
void abrirPeloAmbiente(const std::filesystem::path& caminho) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(orbe::sistema::utf8DoCaminho(caminho)))))
        throw orbe::Erro("Nenhum programa do computador abriu o arquivo.");
}

// Roda o comando; um erro imprevisto volta como a sua mensagem.
std::optional<std::string> falhaDe(const std::function<void()>& comando) {
    try {
        comando();
    } catch (const std::exception& e) {
        return orbe::mensagemDaExcecao(e);
    }
    return std::nullopt;
}

// O cursor de espera durante um comando da janela, devolvido em qualquer saída.
class CursorOcupadoNoComando {
public:
    explicit CursorOcupadoNoComando(orbe::JanelaValidacao& janela) : janela_(janela) {
        janela_.cursorOcupado(true);
    }
    ~CursorOcupadoNoComando() { janela_.cursorOcupado(false); }
    CursorOcupadoNoComando(const CursorOcupadoNoComando&) = delete;
    CursorOcupadoNoComando& operator=(const CursorOcupadoNoComando&) = delete;

private:
    orbe::JanelaValidacao& janela_;
};

orbe::Data hojeDe(const orbe::Relogio& relogio) { return relogio.agora().data; }

}  // namespace

TfrmValidacao::TfrmValidacao(AmbienteJanela ambiente, QWidget* pai)
    : QWidget(pai), Abrir(new DialogoAbrir(ambiente.dialogos, this)), ambiente_(std::move(ambiente)) {
    setObjectName(QStringLiteral("frmValidacao"));
    setWindowTitle(QStringLiteral(
        "ORBE - Validação de Planilhas de Pesquisa de Satisfação de Passageiros - Ano 2020"));
    logo_ = lerRecurso(QStringLiteral(":/orbe.jpg"));
    criarControles();
    criarGrade();
    definirFontesECores();
    definirOrdemTabulacao();
    criarMenuGrade();
    ligarEventos();
    resize(758, 311);  // o tamanho desenhado da área cliente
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
}

void TfrmValidacao::criarGrade() {
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(8, 184, 745, 97);
    modelo_ = new ModeloGrade(grade_, dicaGrade(), grid);
    grid->setModel(modelo_);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    // Uma só parada do Tab: Tab e Shift+Tab saem da grade; as setas andam pelas células.
    grid->setTabKeyNavigation(false);
    grid->setToolTip(dicaGrade());
    grid->viewport()->setToolTip(dicaGrade());

    QHeaderView* titulos = grid->horizontalHeader();
    titulos->setSectionResizeMode(QHeaderView::Fixed);
    titulos->setFixedHeight(kAlturaLinhas);
    titulos->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titulos->setSectionsClickable(false);
    titulos->setHighlightSections(false);

    QHeaderView* ordem = grid->verticalHeader();
    ordem->setSectionResizeMode(QHeaderView::Fixed);
    ordem->setMinimumSectionSize(1);
    ordem->setDefaultSectionSize(kAlturaLinhas);
    ordem->setFixedWidth(kLargurasColunas[0]);
    ordem->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ordem->setSectionsClickable(false);
    ordem->setHighlightSections(false);

    CantoGrade::instalar(grid);
    aplicarColunas();
    // Recarregar o modelo reconstrói as seções do cabeçalho: larguras e ocultas de novo.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { aplicarColunas(); });
}

void TfrmValidacao::aplicarColunas() {
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(orbe::GradeResultados::kColunaCabecalho, true);
    for (int c = 1; c < orbe::GradeResultados::kColunasVisiveis; ++c)
        grid->horizontalHeader()->resizeSection(c, kLargurasColunas[static_cast<std::size_t>(c)]);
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

void TfrmValidacao::criarMenuGrade() {
    menuGrade_ = new QMenu(this);
    menuGrade_->setObjectName(QStringLiteral("menuGrade"));
    QAction* exportar = novoItemMenuGrade(QStringLiteral("Exportar para planilha…"),
                                          [this] { btnPDFClick(grid); });
    exportar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    novoItemMenuGrade(QStringLiteral("Visualizar relatório"), [this] { gridDblClick(grid); });
    novoItemMenuGrade(QStringLiteral("Abrir planilha marcada"), [this] { abrirPlanilhaMarcada(); });

    // Nas células e nos títulos, como o duplo clique.
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{
             grid, grid->horizontalHeader(), grid->verticalHeader()}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this, [this, area](const QPoint& ponto) {
            // popup, não exec: o menu não roda um laço próprio dentro de quem processa mensagens.
            if (!emExecucao_) menuGrade_->popup(area->viewport()->mapToGlobal(ponto));
        });
    }
}

QAction* TfrmValidacao::novoItemMenuGrade(const QString& texto, const std::function<void()>& tratador) {
    auto* item = new QAction(texto, menuGrade_);
    // O atalho do item vale na janela toda enquanto a grade aparece.
    item->setShortcutContext(Qt::WindowShortcut);
    grid->addAction(item);
    connect(item, &QAction::triggered, this, tratador);
    menuGrade_->addAction(item);
    return item;
}

bool TfrmValidacao::atalhoDoMenuGrade(const QKeyEvent* tecla) const {
    const QKeySequence sequencia(tecla->keyCombination());
    for (const QAction* item : menuGrade_->actions())
        if (!item->shortcut().isEmpty() && item->shortcut() == sequencia) return true;
    return false;
}

void TfrmValidacao::ligarEventos() {
    connect(btnAbrirArquivo, &QPushButton::clicked, this, [this] { btnAbrirArquivoClick(btnAbrirArquivo); });
    connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(btnExecutar); });
    connect(MaskEdit1, &EdicaoMes::saiu, this, [this] { MaskEdit1Exit(MaskEdit1); });
    connect(MaskEdit1, &EdicaoMes::entradaRecusada, this,
            [this] { ambiente_.dialogos.erro(this, EdicaoMes::mensagemEntradaInvalida()); });
    connect(MaskEdit1, &EdicaoMes::teclaSolta, this, &TfrmValidacao::tratarTeclaSolta);
    edArquivo->installEventFilter(this);
    MaskEdit1->installEventFilter(this);
    btnAbrirArquivo->installEventFilter(this);
    btnExecutar->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    grid->verticalHeader()->viewport()->installEventFilter(this);
}

bool TfrmValidacao::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::ShortcutOverride && (objeto == edArquivo || objeto == MaskEdit1) &&
        atalhoDoMenuGrade(static_cast<QKeyEvent*>(evento))) {
        // Nos temas do Linux o campo de texto pediria o Ctrl+E (fim da linha); o atalho da
        // janela vale com o foco em qualquer controle. Sem o atalho ativo, a tecla segue ao campo.
        evento->ignore();
        return true;
    }
    if (evento->type() == QEvent::KeyPress && (objeto == btnAbrirArquivo || objeto == btnExecutar)) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (ehEnterSimples(tecla)) {
            // No aperto, não na soltura: o Enter que fecha a caixa aberta pelo botão é solto
            // já no botão e o apertaria de novo. Segurar o Enter também não aperta de novo.
            if (!tecla->isAutoRepeat()) static_cast<QPushButton*>(objeto)->click();
            return true;
        }
    }
    if (evento->type() == QEvent::MouseButtonDblClick) {
        if (objeto == edArquivo) {
            edArquivoDblClick(edArquivo);
            return true;
        }
        if (grid && (objeto == grid->viewport() || objeto == grid->horizontalHeader()->viewport() ||
            objeto == grid->verticalHeader()->viewport())) {
            gridDblClick(grid);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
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

void TfrmValidacao::comCaixaDeErro(const std::function<void()>& comando) {
    if (const std::optional<std::string> falha = falhaDe(comando)) mensagemErro(*falha);
}

// ---- Tratadores ----

void TfrmValidacao::FormShow(QObject*) {
    codigo_ = lerOuPerguntarCodigo();
    definirTexto(lblAeroporto, deWin1252(codigo_));
    grid->hide();
    ierros_ = 0;
    edArquivo->setFocus(Qt::OtherFocusReason);
}

std::string TfrmValidacao::lerOuPerguntarCodigo() {
    std::optional<std::string> lido;
    try {
        lido = orbe::lerCodigoAeroporto(ambiente_.pastaPrograma);
    } catch (const std::exception& e) {
        // vrt.dll existe mas não pode ser lido: sem código, e sem perguntar de novo por cima.
        mensagemErro(orbe::mensagemDaExcecao(e));
        return {};
    }
    if (lido) return *lido;
    return perguntarCodigo();
}

std::string TfrmValidacao::perguntarCodigo() {
    std::optional<QString> resposta = ambiente_.dialogos.perguntarTexto(
        this, QStringLiteral("ORBE - Validação de Planilha de VRT"),
        QStringLiteral("Código ICAO do Aeroporto"), QString());
    const std::string respostaWin1252 = paraWin1252(resposta.value_or(QString()));
    try {
        return orbe::gravarCodigoAeroporto(ambiente_.pastaPrograma, respostaWin1252);
    } catch (const std::exception& e) {
        // A pasta não aceita o arquivo: o código vale nesta sessão e a próxima pergunta de novo.
        mensagemErro(orbe::mensagemDaExcecao(e));
        return codigoDaResposta(respostaWin1252);
    }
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
}

void TfrmValidacao::btnAbrirArquivoClick(QObject*) {
    if (emExecucao_) return;  // a execução em curso ainda lê este caminho
    if (MaskEdit1->recusaPendente()) return;
    edArquivo->clear();
    std::optional<QString> escolhido = Abrir->executar(this);
    if (escolhido) edArquivo->setText(*escolhido);
}

void TfrmValidacao::edArquivoDblClick(QObject*) { btnAbrirArquivo->click(); }

void TfrmValidacao::MaskEdit1Exit(QObject*) {
    if (emExecucao_) return;  // a execução em curso é dona da grade
    preencherGrid();
}

void TfrmValidacao::preencherGrid() {
    comCaixaDeErro([this] {
        if (!orbe::preencherGrid(grade_, ambiente_.pastaPrograma, codigo_, MaskEdit1->mesReferencia())) return;
        gradeAlterada();
        criticasExecucao_.reset();  // a grade já não mostra a última execução
    });
}

void TfrmValidacao::tratarTeclaSolta(QKeyEvent* evento) {
    int tecla = codigoTecla(evento);
    MaskEdit1KeyUp(MaskEdit1, tecla, evento->modifiers());
    if (tecla == 0) evento->accept();
}

void TfrmValidacao::MaskEdit1KeyUp(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key != kTeclaEnter) return;
    Key = 0;
    // O foco fica na edição: o preenchimento da saída não corre antes da execução.
    btnExecutar->click();
}

void TfrmValidacao::btnExecutarClick(QObject*) {
    // A execução processa mensagens pendentes duas vezes; um segundo clique ali não começa outra.
    if (emExecucao_) return;
    // Clicar aqui com o ano incompleto no mês só mostra a recusa; a execução não começa.
    if (MaskEdit1->recusaPendente()) return;
    MarcaExecucao marca(emExecucao_);
    criticasExecucao_.reset();
    comCaixaDeErro([this] {
        orbe::ExecucaoValidacao execucao(*this, ambiente_.pastaPrograma, ambiente_.relogio,
                                         ambiente_.abridorPasta);
        // As críticas ficam guardadas para a planilha marcada; sem temporário, a validação
        // corre do mesmo jeito e só a planilha marcada fica sem elas.
        std::unique_ptr<orbe::CriticasDaExecucao> criticas;
        if (!falhaDe([&] { criticas = std::make_unique<orbe::CriticasDaExecucao>(true); }))
            execucao.observar(criticas.get());
        execucao.executar();
        criticasExecucao_ = std::move(criticas);
    });
    cursorOcupado(false);
}

void TfrmValidacao::gridDblClick(QObject*) {
    if (emExecucao_) return;
    comCaixaDeErro([this] {
        auto caminho = orbe::relatorioVisualizacao(
            grade_, ambiente_.pastaPrograma, codigo_, bytesLogo(), hojeDe(ambiente_.relogio),
            [this](const std::filesystem::path& relatorio) { abrirArquivo(relatorio); });
        if (!caminho) mensagemInformacao(orbe::mensagemSemPermissao());
    });
}

void TfrmValidacao::btnPDFClick(QObject*) {
    if (emExecucao_) return;
    std::optional<std::string> falha;
    {
        CursorOcupadoNoComando ocupado(*this);
        falha = falhaDe([this] { exportarGrade(); });
    }
    // O cursor normal volta antes da caixa.
    if (falha) mensagemErro(*falha);
}

void TfrmValidacao::exportarGrade() {
    orbe::planilha::PastaExportacao pasta;
    orbe::copiarGradeParaPlanilha(grade_, pasta);
    const std::filesystem::path destino =
        reservarNomeLivre(pastaExportacao(), "Relatorio_" + carimbo(ambiente_.relogio.agora()));
    try {
        pasta.salvar(destino);
    } catch (...) {
        std::error_code ignorado;
        std::filesystem::remove(destino, ignorado);  // o nome reservado não fica vazio para trás
        throw;
    }
    // Se nada a abrir, a caixa diz qual é o arquivo: ele fica gravado, para abri-lo por outro caminho.
    if (const std::optional<std::string> falha = falhaDe([&] { abrirNoAmbiente(destino); }))
        throw orbe::Erro("Não foi possível abrir a planilha exportada \"" + orbe::sistema::utf8DoCaminho(destino) + "\".\n" + *falha);
}

void TfrmValidacao::abrirPlanilhaMarcada() {
    if (emExecucao_) return;
    if (!criticasExecucao_ || !criticasExecucao_->conclusao()) {
        mensagemInformacao(orbe::win1252DeUtf8(
            "A planilha marcada mostra as críticas de uma validação feita nesta janela: clique em Executar e "
            "abra-a depois."));
        return;
    }
    std::optional<std::string> falha;
    {
        CursorOcupadoNoComando ocupado(*this);
        falha = falhaDe([this] { gravarEAbrirPlanilhaMarcada(); });
    }
    if (falha) mensagemErro(*falha);
}

void TfrmValidacao::gravarEAbrirPlanilhaMarcada() {
    const std::filesystem::path& planilha = criticasExecucao_->conclusao()->planilha;
    const std::filesystem::path destino = reservarNomeLivre(
        pastaExportacao(), planilha.stem().string() + "_marcada_" + carimbo(ambiente_.relogio.agora()));
    try {
        orbe::gravarPlanilhaMarcada(*criticasExecucao_, destino);
    } catch (...) {
        std::error_code ignorado;
        std::filesystem::remove(destino, ignorado);
        throw;
    }
    if (const std::optional<std::string> falha = falhaDe([&] { abrirNoAmbiente(destino); }))
        throw orbe::Erro("Não foi possível abrir a planilha marcada \"" + destino.string() + "\".\n" + *falha);
}

std::filesystem::path TfrmValidacao::pastaExportacao() const {
    if (!ambiente_.pastaExportacao.empty()) return ambiente_.pastaExportacao;
    // A pasta de trabalho exportada é só para ver: fora da pasta do programa, até o usuário a
    // salvar onde quiser pelo programa de planilhas.
    std::error_code erro;
    std::filesystem::path temporaria = std::filesystem::temp_directory_path(erro);
    if (erro)
        throw orbe::Erro("Não foi possível achar a pasta temporária do usuário: " +
                         orbe::sistema::motivoEmPortugues(erro) + ".");
    return temporaria;
}

// ---- JanelaValidacao ----

orbe::EntradasValidacao TfrmValidacao::entradas() const {
    // A legenda de lblAeroporto, o texto do MaskEdit1 e o caminho mostrado em edArquivo.
    return {codigo_, MaskEdit1->mesReferencia(),
            orbe::sistema::caminhoDeUtf8(edArquivo->text().toStdString())};
}

void TfrmValidacao::mensagemInformacao(const std::string& texto) {
    ambiente_.dialogos.informacao(this, deWin1252(texto));
}

bool TfrmValidacao::mensagemConfirmacao(const std::string& texto) {
    return ambiente_.dialogos.confirmacao(this, deWin1252(texto));
}

void TfrmValidacao::mensagemSimples(const std::string& texto) {
    ambiente_.dialogos.simples(this, deWin1252(texto));
}

void TfrmValidacao::mensagemSimplesUtf8(const std::string& textoUtf8) {
    ambiente_.dialogos.simples(this, QString::fromUtf8(textoUtf8.data(), static_cast<qsizetype>(textoUtf8.size())));
}

void TfrmValidacao::mensagemErro(const std::string& mensagemUtf8) {
    ambiente_.dialogos.erro(this, QString::fromUtf8(mensagemUtf8.data(),
                                                    static_cast<qsizetype>(mensagemUtf8.size())));
}

void TfrmValidacao::cursorOcupado(bool ocupado) {
    // Um só cursor de espera por vez, para a restauração sempre empatar.
    if (ocupado == cursorOcupado_) return;
    cursorOcupado_ = ocupado;
    if (ocupado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmValidacao::progressoVisivel(bool visivel) {
    ProgressBar1->setVisible(visivel);
    Label4->setVisible(visivel);
}

void TfrmValidacao::progressoMaximo(int maximo) {
    // A posição fica dentro dos novos limites; o Qt a zeraria e a contagem recomeçaria.
    const int posicao = progressoPosicao();
    ProgressBar1->setMaximum(maximo);
    definirProgressoPosicao(posicao);
}

int TfrmValidacao::progressoPosicao() const {
    return std::max(ProgressBar1->value(), ProgressBar1->minimum());
}

void TfrmValidacao::definirProgressoPosicao(int posicao) {
    ProgressBar1->setValue(std::clamp(posicao, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TfrmValidacao::rotuloProgresso(const std::string& texto) { definirTexto(Label4, deWin1252(texto)); }

void TfrmValidacao::processarEventos() { QCoreApplication::processEvents(); }

orbe::GradeResultados& TfrmValidacao::grade() { return grade_; }

void TfrmValidacao::gradeAlterada() { modelo_->recarregar(); }

void TfrmValidacao::gradeVisivel(bool visivel) { grid->setVisible(visivel); }

int TfrmValidacao::ierros() const { return ierros_; }

void TfrmValidacao::definirIerros(int valor) { ierros_ = valor; }

std::string TfrmValidacao::bytesLogo() const { return logo_; }

void TfrmValidacao::abrirArquivo(const std::filesystem::path& caminho) {
    // O relatório: o resultado da abertura não é examinado.
    falhaDe([&] { abrirNoAmbiente(caminho); });
}

void TfrmValidacao::abrirNoAmbiente(const std::filesystem::path& caminho) {
    if (ambiente_.abrirNoAmbiente)
        ambiente_.abrirNoAmbiente(caminho);
    else
        abrirPeloAmbiente(caminho);
}
