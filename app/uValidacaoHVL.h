#pragma once
// A janela principal frmValidacao: os controles nos lugares do formulário desenhado e os
// tratadores de eventos; a execução da validação fala com ela pela JanelaValidacao.
// Três arquivos, um por papel: uValidacaoHVL.cpp monta o formulário e o seu leiaute,
// uValidacaoHVL_tratadores.cpp tem os tratadores e a JanelaValidacao, e
// uValidacaoHVL_exportacoes.cpp as pastas de trabalho que a janela grava para o usuário ver.
// Os controles são privados; quem precisa deles (os testes) os acha pelo objectName.

#include <QElapsedTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogos.h"
#include "app/preferencias_janela.h"
#include "base/data_hora.h"
#include "base/sistema.h"
#include "results/grade_resultados.h"
#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/janela_validacao.h"
#include "run/observador_execucao.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class AbridorArquivos;
class ColunasGrade;
class EdicaoMes;
class PainelSituacao;
class ModeloGrade;

// O que a janela recebe de fora; os testes trocam os diálogos, o relógio e os abridores.
struct AmbienteJanela {
    // Entrega o arquivo ao programa que o mostra; lança quando nenhum o abre.
    using AbridorNoAmbiente = std::function<void(const std::filesystem::path&)>;

    std::filesystem::path pastaPrograma;
    DialogosJanela& dialogos;
    const orbe::Relogio& relogio;
    AbridorNoAmbiente abrirNoAmbiente = {};                     // vazio: AbridorArquivos
    orbe::ExecucaoValidacao::AbridorPasta abridorPasta = {};    // vazio: o leitor padrão
    std::filesystem::path pastaExportacao = {};                 // vazio: a temporária do usuário
    // Em UTF-8: a pasta em uso quando não é a do próprio programa, e as listas conferidas
    // com as de uma versão nova do pacote (avisosPastaDoPrograma).
    std::vector<std::string> avisosPasta = {};
};

class TfrmValidacao : public QWidget, public orbe::JanelaValidacao {
    Q_OBJECT

public:
    explicit TfrmValidacao(AmbienteJanela ambiente, QWidget* pai = nullptr);
    ~TfrmValidacao() override;

    // Tratadores de eventos (o remetente é ignorado, como em qualquer clique).
    void FormShow(QObject* Sender);
    void FormResize(QObject* Sender);
    void btnAbrirArquivoClick(QObject* Sender);
    void edArquivoDblClick(QObject* Sender);
    void MaskEdit1Exit(QObject* Sender);
    void MaskEdit1KeyUp(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void btnExecutarClick(QObject* Sender);
    void gridDblClick(QObject* Sender);
    // A exportação da grade para uma pasta de trabalho nova, na pasta temporária do usuário,
    // aberta no programa de planilhas (o menu da grade e o Ctrl+E).
    void btnPDFClick(QObject* Sender);

    // Lê o arquivo de críticas do aeroporto e do mês para a grade, se existir.
    void preencherGrid();

    bool emExecucao() const { return emExecucao_; }

    // O que a linha de comando da janela (e quem solta um arquivo nela) escolhe: o caminho
    // completo, mostrado com os separadores do sistema.
    void escolherPlanilha(const QString& caminho);
    void definirMes(const QString& mes);

    // A janela ocupa a área de trabalho da tela (sem a barra de tarefas).
    void ocuparAreaDeTrabalho(const QRect& areaTrabalho);

    // JanelaValidacao
    orbe::EntradasValidacao entradas() const override;
    void mensagemInformacao(const std::string& texto) override;
    bool mensagemConfirmacao(const std::string& texto) override;
    void mensagemSimples(const std::string& texto) override;
    void mensagemSimplesUtf8(const std::string& textoUtf8) override;
    void mensagemErro(const std::string& mensagemUtf8) override;
    void cursorOcupado(bool ocupado) override;
    void progressoVisivel(bool visivel) override;
    void progressoMaximo(int maximo) override;
    int progressoPosicao() const override;
    void definirProgressoPosicao(int posicao) override;
    void rotuloProgresso(const std::string& texto) override;
    void processarEventos() override;
    void andamento(Fase fase, int linha) override;
    bool cancelamentoPedido() const override { return cancelar_; }
    orbe::GradeResultados& grade() override;
    void gradeAlterada() override;
    void gradeVisivel(bool visivel) override;
    int ierros() const override;
    void definirIerros(int valor) override;
    std::string bytesLogo() const override;
    void abrirArquivo(const std::filesystem::path& caminho) override;

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    // Os controles, com os nomes do formulário (também os objectName).
    QLabel* Image1;
    QLabel* Label5;
    QLabel* Label1;
    QLabel* lblAeroporto;
    QLabel* Label3;
    QLineEdit* edArquivo;
    QPushButton* btnAbrirArquivo;
    QLabel* Label2;
    EdicaoMes* MaskEdit1;
    QPushButton* btnExecutar;
    QTableView* grid;
    QProgressBar* ProgressBar1;
    QLabel* Label4;
    DialogoAbrir* Abrir;
    // Fora do formulário original: onde ficam os arquivos, quando não é a pasta do programa.
    QLabel* lblPastaPrograma;
    // Além do formulário desenhado: o fim da execução em palavras, na faixa da barra de progresso.
    PainelSituacao* painelSituacao_;
    // Durante a execução, ao lado de Executar: para a execução sem gravar nada.
    QPushButton* btnCancelar_;
    // No mesmo lugar, depois: a planilha validada foi salva de novo; o botão valida outra vez.
    QWidget* linhaPlanilhaMudou_;
    QPushButton* btnValidarDeNovo_;
    QTimer* vigiaPlanilha_;

    void criarControles();
    void criarGrade();
    void definirFontesECores();
    void definirOrdemTabulacao();
    // O menu de contexto da grade: cada item é um novoItemMenuGrade.
    void criarMenuGrade();
    QAction* novoItemMenuGrade(const QString& texto, const std::function<void()>& tratador);
    bool atalhoDoMenuGrade(const QKeyEvent* tecla) const;
    void ligarEventos();
    void tratarTeclaSolta(QKeyEvent* evento);
    void mostrarPlanilha(const QString& caminho);
    void mostrarPastaDoPrograma();
    void avisarListasConferidas();
    // O código de vrt.dll; perguntar fica verdadeiro sem o arquivo (ou com ele vazio).
    std::string lerCodigo(bool& perguntar);
    void perguntarCodigoDaPrimeiraVez();
    // A pergunta do código; grava vrt.dll com a resposta. Vazio quando cancelada.
    std::optional<std::string> perguntarCodigo(const QString& atual);
    // O clique no código do aeroporto: pergunta de novo e, confirmando, regrava vrt.dll.
    void trocarCodigo();
    void mostrarCodigo();
    // As linhas selecionadas da grade, colunas visíveis separadas por tabulação.
    void copiarLinhasSelecionadas();
    void abrirMenuGradeNoItemAtual();
    std::filesystem::path exportarGrade();
    // A planilha marcada da última execução, gravada na pasta temporária e aberta; com uma
    // célula (linha e coluna a partir de 1), aberta nela.
    void abrirPlanilhaMarcada(int linhaEmFoco, int colunaEmFoco);
    std::filesystem::path gravarPlanilhaMarcada(int linhaEmFoco, int colunaEmFoco);
    // O relatório de visualização, feito da grade (o item "Visualizar relatório" do menu).
    void visualizarRelatorio();
    // A célula (linha, coluna) da crítica da linha `linhaGrade` da grade, pelas críticas
    // guardadas da execução; vazio se não há.
    std::optional<std::pair<int, int>> celulaDaCritica(int linhaGrade);
    std::filesystem::path pastaExportacao() const;
    // Entrega o arquivo (ou a pasta) ao programa que o mostra; se nenhum o abrir, uma caixa
    // diz qual era (oQue: "o relatório", "a planilha exportada"...).
    void abrirComAviso(const std::filesystem::path& caminho, const QString& oQue);
    // Depois de uma execução: a grade de antes volta quando o usuário cancelou ou quando a
    // execução parou antes de mexer nela; a faixa de baixo diz como terminou.
    void depoisDaExecucao(orbe::GradeResultados anterior, std::unique_ptr<orbe::CriticasDaExecucao> anteriores,
                          int ierrosAntes, std::unique_ptr<orbe::CriticasDaExecucao> novas,
                          const std::optional<orbe::ConclusaoExecucao>& conclusao);
    void mostrarFim(const orbe::ConclusaoExecucao& conclusao);
    // A vigia da planilha validada: a cada tanto, se ela foi regravada, a linha acima da grade.
    void vigiarPlanilhaValidada(const std::filesystem::path& planilha);
    void conferirPlanilhaValidada();
    // Roda um tratador; erro imprevisto vai para a caixa de erro padrão e a janela segue.
    void comCaixaDeErro(const std::function<void()>& comando);

    AmbienteJanela ambiente_;
    orbe::GradeResultados grade_;
    ModeloGrade* modelo_;
    ColunasGrade* colunas_;
    QMenu* menuGrade_ = nullptr;
    // As críticas da última execução, enquanto a grade as mostra (nulo depois de outro conteúdo).
    std::unique_ptr<orbe::CriticasDaExecucao> criticasExecucao_;
    std::string codigo_;  // o código do aeroporto, em windows-1252, como lido de vrt.dll
    std::string logo_;    // os bytes JPEG de Image1
    AbridorArquivos* abridor_;
    // O mês (texto do MaskEdit1) cujas críticas a grade mostra: sair da edição sem mudá-lo
    // não lê o arquivo de novo (e não perde a execução que a grade mostra).
    QString mesDaGrade_;
    std::filesystem::path relatorioDoFim_;  // o relatório da última execução concluída
    // A planilha e o mês da última execução concluída, e como a planilha estava então: salvá-la
    // de novo oferece a nova validação, cuja pergunta do arquivo existente tem o OK por padrão.
    std::filesystem::path planilhaValidada_;
    QString mesValidado_;
    std::optional<orbe::sistema::Identidade> identidadeValidada_;
    std::unique_ptr<orbe::sistema::VigiaArquivos> vigia_;
    bool revalidacao_ = false;
    int ierros_ = 0;
    bool emExecucao_ = false;
    // Durante uma execução: o usuário respondeu Cancelar; a execução já mexeu na grade.
    bool confirmacaoRecusada_ = false;
    bool gradeTocada_ = false;
    bool cancelar_ = false;          // o usuário clicou em Cancelar (ou fechou a janela)
    bool fecharAoTerminar_ = false;  // a janela foi fechada durante a execução
    QElapsedTimer desdeAPintura_;
    PreferenciasJanela preferencias_;    // o andamento repinta a janela a cada tanto, não a cada chamada
    bool cursorOcupado_ = false;
};
