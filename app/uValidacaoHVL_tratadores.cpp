// Os tratadores de eventos da janela e a JanelaValidacao que a execução usa.
#include "app/uValidacaoHVL.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QCloseEvent>
#include <QTimer>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

#include "app/comum_janela.h"
#include "app/edicao_mes.h"
#include "app/abridor_arquivos.h"
#include "app/modelo_grade.h"
#include "app/painel_situacao.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/nomes_arquivos.h"
#include "base/short_string.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"
#include "results/relatorio.h"
#include "run/arquivo_aeroporto.h"
#include "run/criticas_execucao.h"

using namespace janela;

namespace {

constexpr int kTeclaEnter = 13;  // o código da tecla Enter no MaskEdit1KeyUp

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

// Acompanha a execução para a janela: guarda o fim (o código de validação) e repassa as
// críticas a quem guarda a planilha marcada.
class ObservadorJanela : public orbe::ObservadorExecucao {
public:
    explicit ObservadorJanela(orbe::CriticasDaExecucao* criticas) : criticas_(criticas) {}
    void critica(const orbe::CriticaObservada& critica) override {
        if (criticas_) criticas_->critica(critica);
    }
    void concluida(const orbe::ConclusaoExecucao& conclusao) override {
        conclusao_ = conclusao;
        if (criticas_) criticas_->concluida(conclusao);
    }
    const std::optional<orbe::ConclusaoExecucao>& conclusao() const { return conclusao_; }

private:
    orbe::CriticasDaExecucao* criticas_;
    std::optional<orbe::ConclusaoExecucao> conclusao_;
};

// A grade como a execução a deixa ao esvaziá-la: as mesmas linhas, vazias, com os títulos.
orbe::GradeResultados gradeEsvaziada(const orbe::GradeResultados& grade) {
    orbe::GradeResultados vazia;
    vazia.definirQuantidadeLinhas(grade.quantidadeLinhas());
    for (int c = 0; c < orbe::GradeResultados::kColunas; ++c) vazia.definirCelula(0, c, grade.celula(0, c));
    return vazia;
}

orbe::Data hojeDe(const orbe::Relogio& relogio) { return relogio.agora().data; }

}  // namespace

void TfrmValidacao::criarMenuGrade() {
    menuGrade_ = new QMenu(this);
    menuGrade_->setObjectName(QStringLiteral("menuGrade"));
    QAction* exportar = novoItemMenuGrade(QStringLiteral("Exportar para planilha…"),
                                          [this] { btnPDFClick(grid); });
    exportar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    novoItemMenuGrade(QStringLiteral("Visualizar relatório"), [this] { visualizarRelatorio(); });
    novoItemMenuGrade(QStringLiteral("Abrir planilha marcada"), [this] { abrirPlanilhaMarcada(0, 0); });
    QAction* copiar = novoItemMenuGrade(QStringLiteral("Copiar linhas"), [this] { copiarLinhasSelecionadas(); });
    copiar->setShortcut(QKeySequence::Copy);
    // Só com o foco na grade: nos campos de texto o Ctrl+C copia o texto deles.
    copiar->setShortcutContext(Qt::WidgetWithChildrenShortcut);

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

void TfrmValidacao::abrirMenuGradeNoItemAtual() {
    if (emExecucao_) return;
    const QModelIndex atual = grid->currentIndex();
    const QRect lugar = atual.isValid() ? grid->visualRect(atual) : QRect();
    const QPoint ponto = lugar.isValid() ? lugar.bottomLeft() : QPoint(0, 0);
    menuGrade_->popup(grid->viewport()->mapToGlobal(ponto));
}

void TfrmValidacao::copiarLinhasSelecionadas() {
    if (emExecucao_) return;
    QModelIndexList linhas = grid->selectionModel()->selectedRows();
    std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList saida;
    for (const QModelIndex& linha : linhas) {
        // A ordem (no cabeçalho vertical) e as seis colunas visíveis, como na grade.
        QStringList campos{modelo_->headerData(linha.row(), Qt::Vertical).toString()};
        for (int c = 1; c < orbe::GradeResultados::kColunasVisiveis; ++c)
            campos << modelo_->index(linha.row(), c).data().toString();
        saida << campos.join(QLatin1Char('\t'));
    }
    if (!saida.isEmpty()) QApplication::clipboard()->setText(saida.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

bool TfrmValidacao::atalhoDoMenuGrade(const QKeyEvent* tecla) const {
    const QKeySequence sequencia(tecla->keyCombination());
    for (const QAction* item : menuGrade_->actions())
        if (item->shortcutContext() == Qt::WindowShortcut && !item->shortcut().isEmpty() &&
            item->shortcut() == sequencia)
            return true;
    return false;
}

void TfrmValidacao::ligarEventos() {
    connect(btnAbrirArquivo, &QPushButton::clicked, this, [this] { btnAbrirArquivoClick(btnAbrirArquivo); });
    connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(btnExecutar); });
    connect(MaskEdit1, &EdicaoMes::saiu, this, [this] { MaskEdit1Exit(MaskEdit1); });
    connect(MaskEdit1, &EdicaoMes::entradaRecusada, this,
            [this] { ambiente_.dialogos.erro(this, EdicaoMes::mensagemEntradaInvalida()); });
    connect(MaskEdit1, &EdicaoMes::teclaSolta, this, &TfrmValidacao::tratarTeclaSolta);
    connect(vigiaPlanilha_, &QTimer::timeout, this, [this] { conferirPlanilhaValidada(); });
    connect(btnValidarDeNovo_, &QPushButton::clicked, this, [this] {
        if (emExecucao_) return;
        // A mesma planilha e o mesmo mês da validação que a grade mostra.
        escolherPlanilha(QString::fromStdString(orbe::sistema::utf8DoCaminho(planilhaValidada_)));
        definirMes(mesValidado_);
        btnExecutarClick(btnValidarDeNovo_);
    });
    connect(btnCancelar_, &QPushButton::clicked, this, [this] {
        cancelar_ = true;
        btnCancelar_->setEnabled(false);
        definirTexto(Label4, QStringLiteral("Cancelando…"));
    });
    connect(painelSituacao_, &PainelSituacao::abrirRelatorio, this,
            [this] { abrirComAviso(relatorioDoFim_, QStringLiteral("o relatório")); });
    connect(painelSituacao_, &PainelSituacao::abrirPlanilhaMarcada, this, [this] { abrirPlanilhaMarcada(0, 0); });
    connect(painelSituacao_, &PainelSituacao::abrirPastaPrograma, this,
            [this] { abrirComAviso(ambiente_.pastaPrograma, QStringLiteral("a pasta do programa")); });
    edArquivo->installEventFilter(this);
    MaskEdit1->installEventFilter(this);
    btnAbrirArquivo->installEventFilter(this);
    btnExecutar->installEventFilter(this);
    grid->installEventFilter(this);
    lblAeroporto->installEventFilter(this);
    lblAeroporto->setCursor(Qt::PointingHandCursor);
    lblAeroporto->setToolTip(QStringLiteral("Clique para informar ou trocar o código ICAO do aeroporto"));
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
    if (evento->type() == QEvent::KeyPress && objeto == grid) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_F10 && tecla->modifiers() == Qt::ShiftModifier) {
            // Como a tecla Menu: o menu da grade sobre a linha atual.
            abrirMenuGradeNoItemAtual();
            return true;
        }
    }
    if (evento->type() == QEvent::MouseButtonRelease && objeto == lblAeroporto &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        trocarCodigo();
        return true;
    }
    if (evento->type() == QEvent::MouseButtonDblClick) {
        if (objeto == edArquivo) {
            edArquivoDblClick(edArquivo);
            return true;
        }
        if (grid && objeto == grid->viewport()) {
            // A linha sob o ponteiro é a do duplo clique.
            const QModelIndex sob = grid->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint());
            if (sob.isValid()) grid->setCurrentIndex(sob);
            else grid->setCurrentIndex({});
            gridDblClick(grid);
            return true;
        }
        if (grid && (objeto == grid->horizontalHeader()->viewport() || objeto == grid->verticalHeader()->viewport())) {
            visualizarRelatorio();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
void TfrmValidacao::comCaixaDeErro(const std::function<void()>& comando) {
    if (const std::optional<std::string> falha = falhaDe(comando)) mensagemErro(*falha);
}

// ---- Tratadores ----

void TfrmValidacao::FormShow(QObject*) {
    preferencias_ = PreferenciasJanela::ler(ambiente_.pastaPrograma);
    if (!preferencias_.mes.isEmpty() && !MaskEdit1->mesReferencia().digitado()) MaskEdit1->setText(preferencias_.mes);
    bool perguntar = false;
    codigo_ = lerCodigo(perguntar);
    mostrarCodigo();
    grid->hide();
    ierros_ = 0;
    edArquivo->setFocus(Qt::OtherFocusReason);
    avisarListasConferidas();
    // A pergunta da primeira vez depois de a janela aparecer pintada, não sobre um retângulo vazio.
    if (perguntar) QTimer::singleShot(0, this, [this] { perguntarCodigoDaPrimeiraVez(); });
}

void TfrmValidacao::mostrarCodigo() {
    definirTexto(lblAeroporto, codigo_.empty() ? QStringLiteral("(não informado)") : deWin1252(codigo_));
}

// Uma versão nova do pacote trocou ou deixou listas do usuário: dito uma vez, na primeira
// exibição depois da instalação.
void TfrmValidacao::avisarListasConferidas() {
    if (ambiente_.avisosPasta.size() < 2) return;
    QStringList frases;
    for (const std::string& aviso : ambiente_.avisosPasta) frases << QString::fromStdString(aviso);
    ambiente_.dialogos.informacao(this, frases.join(QStringLiteral("\n\n")));
}

std::string TfrmValidacao::lerCodigo(bool& perguntar) {
    std::optional<std::string> lido;
    try {
        lido = orbe::lerCodigoAeroporto(ambiente_.pastaPrograma);
    } catch (const std::exception& e) {
        // vrt.dll existe mas não pode ser lido: sem código, e sem perguntar de novo por cima.
        mensagemErro(orbe::mensagemDaExcecao(e));
        return {};
    }
    // Sem arquivo, ou com ele vazio (de uma pergunta cancelada em versões antigas): pergunta.
    perguntar = !lido || lido->empty();
    return lido.value_or(std::string());
}

void TfrmValidacao::perguntarCodigoDaPrimeiraVez() {
    if (!codigo_.empty() || emExecucao_) return;
    if (std::optional<std::string> novo = perguntarCodigo(QString())) codigo_ = *novo;
    mostrarCodigo();
}

std::optional<std::string> TfrmValidacao::perguntarCodigo(const QString& atual) {
    std::optional<QString> resposta = ambiente_.dialogos.perguntarTexto(
        this, QStringLiteral("ORBE - Validação de Planilha de VRT"),
        QStringLiteral("Código ICAO do Aeroporto"), atual);
    // Cancelar (ou nada digitado) não grava nada: a pergunta volta no próximo início, e o clique
    // no código do aeroporto a faz agora.
    if (!resposta || resposta->trimmed().isEmpty()) return std::nullopt;
    const std::string respostaWin1252 = paraWin1252(*resposta);
    try {
        return orbe::gravarCodigoAeroporto(ambiente_.pastaPrograma, respostaWin1252);
    } catch (const std::exception& e) {
        // A pasta não aceita o arquivo: o código vale nesta sessão e a próxima pergunta de novo.
        mensagemErro(orbe::mensagemDaExcecao(e));
        return codigoDaResposta(respostaWin1252);
    }
}

void TfrmValidacao::trocarCodigo() {
    if (emExecucao_) return;
    std::optional<QString> resposta = ambiente_.dialogos.perguntarTexto(
        this, QStringLiteral("ORBE - Validação de Planilha de VRT"),
        QStringLiteral("Código ICAO do Aeroporto"), deWin1252(codigo_));
    if (!resposta || resposta->trimmed().isEmpty()) return;
    const std::string novo = codigoDaResposta(paraWin1252(*resposta));
    if (novo == codigo_) return;
    if (!codigo_.empty() &&
        !ambiente_.dialogos.confirmacao(this, QStringLiteral("O código do aeroporto passa de %1 para %2, e o arquivo "
                                                             "vrt.dll da pasta do programa é regravado. Deseja continuar?")
                                                  .arg(deWin1252(codigo_), deWin1252(novo))))
        return;
    comCaixaDeErro([&] { codigo_ = orbe::gravarCodigoAeroporto(ambiente_.pastaPrograma, paraWin1252(*resposta)); });
    mostrarCodigo();
}

void TfrmValidacao::btnAbrirArquivoClick(QObject*) {
    if (emExecucao_) return;  // a execução em curso ainda lê este caminho
    if (MaskEdit1->recusaPendente()) return;
    // Começa na pasta da planilha escolhida, ou na da última vez.
    const QString atual = QDir::fromNativeSeparators(edArquivo->text());
    const QString pastaInicial = atual.isEmpty() ? preferencias_.pastaPlanilha : QFileInfo(atual).absolutePath();
    // Cancelar o diálogo deixa a planilha que já estava escolhida.
    std::optional<QString> escolhido = Abrir->executar(this, pastaInicial);
    if (escolhido) mostrarPlanilha(*escolhido);
}

void TfrmValidacao::escolherPlanilha(const QString& caminho) {
    if (emExecucao_) return;
    mostrarPlanilha(caminho);
}

void TfrmValidacao::mostrarPlanilha(const QString& caminho) {
    const QFileInfo planilha(QDir::fromNativeSeparators(caminho));
    edArquivo->setText(QDir::toNativeSeparators(planilha.absoluteFilePath()));
    preferencias_.pastaPlanilha = planilha.absolutePath();
}

void TfrmValidacao::dragEnterEvent(QDragEnterEvent* evento) {
    // Um só arquivo local, e nada durante a execução.
    const QList<QUrl> urls = evento->mimeData()->urls();
    if (!emExecucao_ && urls.size() == 1 && urls.front().isLocalFile()) evento->acceptProposedAction();
}

void TfrmValidacao::dropEvent(QDropEvent* evento) {
    const QList<QUrl> urls = evento->mimeData()->urls();
    if (emExecucao_ || urls.size() != 1 || !urls.front().isLocalFile()) return;
    escolherPlanilha(urls.front().toLocalFile());
    evento->acceptProposedAction();
}

void TfrmValidacao::definirMes(const QString& mes) {
    if (emExecucao_) return;
    MaskEdit1->setText(mes);
}

void TfrmValidacao::edArquivoDblClick(QObject*) { btnAbrirArquivo->click(); }

void TfrmValidacao::MaskEdit1Exit(QObject*) {
    if (emExecucao_) return;  // a execução em curso é dona da grade
    // O mesmo mês que a grade já mostra (o Enter executou e o foco saiu depois): nada a ler.
    if (MaskEdit1->textoMes() == mesDaGrade_) return;
    preencherGrid();
}

void TfrmValidacao::preencherGrid() {
    comCaixaDeErro([this] {
        const QString mes = MaskEdit1->textoMes();
        const bool lido = orbe::preencherGrid(grade_, ambiente_.pastaPrograma, codigo_, MaskEdit1->mesReferencia());
        criticasExecucao_.reset();  // a grade já não mostra a última execução
        mesDaGrade_ = mes;
        if (lido) {
            gradeAlterada();
            painelSituacao_->hide();
            return;
        }
        // Nada guardado deste mês: a grade não fica com as críticas de outro; volta a ser a de
        // uma janela nova (uma linha vazia), com os títulos.
        grade_.definirQuantidadeLinhas(2);
        grade_.esvaziarLinhas();
        gradeAlterada();
        painelSituacao_->mostrarAviso(QStringLiteral("Nenhuma validação guardada de %1 para %2.")
                                          .arg(deWin1252(codigo_), mes.trimmed()));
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
    // A execução processa mensagens pendentes; um segundo clique ali não começa outra.
    if (emExecucao_) return;
    // Clicar aqui com o ano incompleto no mês só mostra a recusa; a execução não começa.
    if (MaskEdit1->recusaPendente()) return;
    if (codigo_.empty()) {
        // Sem o código a classificação não acharia o aeroporto: diz onde informá-lo.
        ambiente_.dialogos.informacao(this, QStringLiteral(
            "O código ICAO do aeroporto não foi informado: clique em \"(não informado)\", ao lado de "
            "\"Aeroporto:\", e informe-o."));
        return;
    }
    MarcaExecucao marca(emExecucao_);
    confirmacaoRecusada_ = false;
    gradeTocada_ = false;
    cancelar_ = false;
    const orbe::EntradasValidacao pedidas = entradas();
    revalidacao_ = !planilhaValidada_.empty() && pedidas.planilha == planilhaValidada_ &&
                   MaskEdit1->textoMes() == mesValidado_;
    linhaPlanilhaMudou_->hide();
    btnCancelar_->setEnabled(true);
    desdeAPintura_.start();
    painelSituacao_->hide();
    // O que a janela mostrava, para voltar se o usuário cancelar: a grade sai daqui (sem cópia
    // de uma grade grande) e fica no lugar a grade que a execução deixaria ao esvaziá-la.
    orbe::GradeResultados anterior = std::move(grade_);
    grade_ = gradeEsvaziada(anterior);
    std::unique_ptr<orbe::CriticasDaExecucao> anteriores = std::move(criticasExecucao_);
    const int ierrosAntes = ierros_;
    // As críticas ficam guardadas para a planilha marcada; sem temporário, a validação
    // corre do mesmo jeito e só a planilha marcada fica sem elas.
    std::unique_ptr<orbe::CriticasDaExecucao> criticas;
    falhaDe([&] { criticas = std::make_unique<orbe::CriticasDaExecucao>(true); });
    ObservadorJanela observador(criticas.get());
    comCaixaDeErro([&] {
        orbe::ExecucaoValidacao execucao(*this, ambiente_.pastaPrograma, ambiente_.relogio,
                                         ambiente_.abridorPasta);
        execucao.observar(&observador);
        execucao.executar();
    });
    cursorOcupado(false);
    btnCancelar_->hide();
    depoisDaExecucao(std::move(anterior), std::move(anteriores), ierrosAntes, std::move(criticas),
                     observador.conclusao());
    // Fechada durante a execução: fecha agora que a execução saiu da pilha.
    if (fecharAoTerminar_) QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmValidacao::vigiarPlanilhaValidada(const std::filesystem::path& planilha) {
    planilhaValidada_ = planilha;
    identidadeValidada_ = orbe::sistema::identidadeArquivo(planilha);
    // Só os eventos da própria planilha contam (o programa de planilhas grava um temporário e o
    // renomeia sobre ela); sem o serviço do sistema, a identidade decide a cada volta.
    vigia_ = std::make_unique<orbe::sistema::VigiaArquivos>(planilha.parent_path(),
                                                            std::vector<std::string>{orbe::sistema::utf8DoCaminho(planilha.filename())});
    vigia_->vigiar(planilha);
    vigiaPlanilha_->start();
}

void TfrmValidacao::conferirPlanilhaValidada() {
    if (emExecucao_ || !vigia_ || linhaPlanilhaMudou_->isVisible()) return;
    if (!vigia_->houveMudanca()) return;
    const auto agora = orbe::sistema::identidadeArquivo(planilhaValidada_);
    // Apagada não é salva de novo; igual é um alarme da vigia.
    if (!agora || agora == identidadeValidada_) return;
    linhaPlanilhaMudou_->show();
}

void TfrmValidacao::closeEvent(QCloseEvent* evento) {
    if (emExecucao_) {
        // A execução ainda está na pilha (processando mensagens): ela para no próximo ponto e a
        // janela fecha depois, sem nada gravado pela metade.
        cancelar_ = true;
        fecharAoTerminar_ = true;
        evento->ignore();
        return;
    }
    // Para a próxima vez: a pasta da última planilha e o último mês digitado.
    if (MaskEdit1->mesReferencia().digitado()) preferencias_.mes = MaskEdit1->textoMes();
    preferencias_.gravar(ambiente_.pastaPrograma);
    QWidget::closeEvent(evento);
}

void TfrmValidacao::depoisDaExecucao(orbe::GradeResultados anterior,
                                     std::unique_ptr<orbe::CriticasDaExecucao> anteriores, int ierrosAntes,
                                     std::unique_ptr<orbe::CriticasDaExecucao> novas,
                                     const std::optional<orbe::ConclusaoExecucao>& conclusao) {
    if (conclusao) {
        criticasExecucao_ = std::move(novas);
        mesDaGrade_ = MaskEdit1->textoMes();
        mesValidado_ = mesDaGrade_;
        mostrarFim(*conclusao);
        vigiarPlanilhaValidada(conclusao->planilha);
        return;
    }
    if (confirmacaoRecusada_ || cancelar_ || !gradeTocada_) {
        // Cancelar (ou uma execução que parou antes de mexer na grade) deixa a janela como estava.
        grade_ = std::move(anterior);
        gradeAlterada();
        criticasExecucao_ = std::move(anteriores);
        ierros_ = ierrosAntes;
        if (cancelar_)
            painelSituacao_->mostrarAviso(QStringLiteral(
                "Validação cancelada: nada foi gravado; o arquivo de críticas, o relatório e as cópias CSV "
                "ficaram como estavam."));
        return;
    }
    // Parou depois de esvaziar a grade: ela já não mostra mês nenhum.
    mesDaGrade_.clear();
}

void TfrmValidacao::mostrarFim(const orbe::ConclusaoExecucao& conclusao) {
    relatorioDoFim_ = orbe::nomes::relatorio(ambiente_.pastaPrograma, codigo_, orbe::MesReferencia(paraWin1252(mesDaGrade_)));
    if (conclusao.ierros == 0)
        painelSituacao_->mostrarSemCriticas(deWin1252(orbe::concatenar({"ORBE-", conclusao.codigoValidacao})));
    else
        painelSituacao_->mostrarComCriticas(conclusao.ierros);
}

void TfrmValidacao::gridDblClick(QObject*) {
    if (emExecucao_) return;
    // Numa crítica da validação feita aqui: a planilha marcada, aberta na célula dela.
    const QModelIndex atual = grid->currentIndex();
    if (atual.isValid() && criticasExecucao_ && criticasExecucao_->conclusao()) {
        if (const std::optional<std::pair<int, int>> celula = celulaDaCritica(modelo_->linhaDaGrade(atual.row())))
            return abrirPlanilhaMarcada(celula->first, celula->second);
    }
    visualizarRelatorio();
}

std::optional<std::pair<int, int>> TfrmValidacao::celulaDaCritica(int linhaGrade) {
    std::optional<std::pair<int, int>> celula;
    // A grade mostra o arquivo de críticas na mesma ordem em que as críticas foram guardadas.
    falhaDe([&] {
        orbe::CriticasDaExecucao::Leitor leitor = criticasExecucao_->percorrer();
        const orbe::CriticaGuardada* critica = nullptr;
        for (int k = 1; k <= linhaGrade && (critica = leitor.proxima()); ++k) {
        }
        if (critica && critica->campo == grade_.celula(linhaGrade, 5)) celula = {{critica->linha, critica->coluna}};
    });
    return celula;
}

void TfrmValidacao::visualizarRelatorio() {
    if (emExecucao_) return;
    comCaixaDeErro([this] {
        auto caminho = orbe::relatorioVisualizacao(
            grade_, ambiente_.pastaPrograma, codigo_, bytesLogo(), hojeDe(ambiente_.relogio),
            [this](const std::filesystem::path& relatorio) { abrirArquivo(relatorio); });
        if (!caminho) mensagemInformacao(orbe::mensagemSemPermissao());
    });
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
    // Validar de novo a mesma planilha do mesmo mês: sobrescrever é o esperado.
    const bool ok = ambiente_.dialogos.confirmacao(this, deWin1252(texto), revalidacao_);
    if (!ok && emExecucao_) confirmacaoRecusada_ = true;
    return ok;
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
    // O Cancelar vale enquanto a execução lê a planilha; ao esconder a barra ela já grava.
    btnCancelar_->setVisible(visivel && emExecucao_);
}

void TfrmValidacao::andamento(Fase fase, int linha) {
    // Repintar custa; a cada 50 ms basta para a janela responder e o número andar.
    if (desdeAPintura_.isValid() && desdeAPintura_.elapsed() < 50) return;
    if (fase == Fase::Leitura && !cancelar_) {
        // A contagem ainda não sabe quantas linhas há: a barra corre e o rótulo diz quantas já foram.
        ProgressBar1->setRange(0, 0);
        definirTexto(Label4, QStringLiteral("Leitura da Planilha: %1 linhas lidas")
                                 .arg(deUtf8(orbe::regional::formatarMilhar(linha))));
    }
    QCoreApplication::processEvents();
    desdeAPintura_.restart();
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

void TfrmValidacao::gradeAlterada() {
    if (emExecucao_) gradeTocada_ = true;
    modelo_->recarregar();
}

void TfrmValidacao::gradeVisivel(bool visivel) { grid->setVisible(visivel); }

int TfrmValidacao::ierros() const { return ierros_; }

void TfrmValidacao::definirIerros(int valor) { ierros_ = valor; }

std::string TfrmValidacao::bytesLogo() const { return logo_; }

void TfrmValidacao::abrirArquivo(const std::filesystem::path& caminho) {
    abrirComAviso(caminho, QStringLiteral("o relatório"));
}

void TfrmValidacao::abrirComAviso(const std::filesystem::path& caminho, const QString& oQue) {
    const auto falhou = [this, caminho, oQue](const QString& motivo) {
        // A caixa depois do comando que abriu: a execução termina e diz o fim antes dela.
        const QString texto = QStringLiteral("Não foi possível abrir %1 \"%2\".\n%3")
                                  .arg(oQue, deUtf8(orbe::sistema::utf8DoCaminho(caminho)), motivo);
        QTimer::singleShot(0, this, [this, texto] { ambiente_.dialogos.erro(this, texto); });
    };
    if (!ambiente_.abrirNoAmbiente) return abridor_->abrir(caminho, falhou);
    if (const std::optional<std::string> falha = falhaDe([&] { ambiente_.abrirNoAmbiente(caminho); }))
        falhou(deUtf8(*falha));
}
