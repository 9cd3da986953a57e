#pragma once
// Uma execução inteira na janela real (TfrmValidacao), com o instante de cada fase tomado nas
// chamadas que a execução faz à JanelaValidacao: a janela e a execução ficam como são, a
// subclasse só anota a hora e chama a base.

#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogos.h"
#include "app/uValidacaoHVL.h"
#include "base/data_hora.h"

namespace orbe::bench {

using Instante = std::chrono::steady_clock::time_point;

// Um ponto da execução: a hora e o pico de memória até ali (VmHWM), que diz em que fase o
// pico da execução foi atingido.
struct Marca {
    Instante instante;
    double picoMiB = 0;
};
Marca marcarAgora();

// Os pontos de uma execução, na ordem em que acontecem; vazio quando a fase não veio.
struct FasesExecucao {
    std::optional<Marca> clique;
    std::optional<Marca> leitura;            // "Leitura da Planilha:": a passada que conta e valida
    std::optional<Marca> laco;               // "Processando Críticas:": o laço das linhas
    std::optional<Marca> fimLaco;            // a barra chegou ao máximo do laço
    std::optional<Marca> pastaFechada;       // a barra escondida: a pasta de trabalho já fechou
    std::optional<Marca> criticasGravadas;   // o cursor normal: o arquivo de críticas gravado
    std::optional<Marca> gradeLida;          // o aviso da grade: o arquivo lido de volta nela
    std::optional<Marca> modeloRecarregado;  // o modelo da grade recarregado
    std::optional<Marca> relatorioGravado;   // o pedido de abrir: o relatório já gravado
    std::optional<Marca> fimClique;          // o tratador do clique voltou
    std::optional<Marca> janelaPintada;      // os eventos pendentes (leiaute, pintura) tratados

    bool completa() const;
};

double segundosEntre(const std::optional<Marca>& de, const std::optional<Marca>& ate);

// Diálogos roteirizados: confirma a sobrescrita do arquivo de críticas, escolhe a planilha e
// guarda qualquer outra caixa (numa medição, nenhuma deve aparecer).
class DialogosMedida : public DialogosJanela {
public:
    explicit DialogosMedida(QString planilha) : planilha_(std::move(planilha)) {}

    void informacao(QWidget*, const QString& texto) override { inesperadas.push_back(texto); }
    bool confirmacao(QWidget*, const QString&, bool) override {
        ++confirmacoes;
        return true;
    }
    void simples(QWidget*, const QString& texto) override { inesperadas.push_back(texto); }
    void erro(QWidget*, const QString& texto) override { inesperadas.push_back(texto); }
    std::optional<QString> perguntarTexto(QWidget*, const QString& titulo, const QString&,
                                          const QString&) override {
        inesperadas.push_back(titulo);
        return std::nullopt;
    }
    std::optional<QString> escolherArquivo(QWidget*, const QString&) override { return planilha_; }

    int confirmacoes = 0;
    std::vector<QString> inesperadas;

private:
    QString planilha_;
};

// Conta as pinturas de um widget, para a medida da pintura não medir pintura nenhuma.
class ContadorPinturas : public QObject {
public:
    explicit ContadorPinturas(QWidget* alvo);
    int pinturas() const { return pinturas_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    int pinturas_ = 0;
};

// A janela com os instantes anotados; o abrir do relatório não chega ao navegador.
class JanelaMedida : public TfrmValidacao {
public:
    JanelaMedida(const std::filesystem::path& pastaPrograma, DialogosJanela& dialogos,
                 const Relogio& relogio);

    FasesExecucao fases;
    std::vector<std::filesystem::path> abertos;

    void rotuloProgresso(const std::string& texto) override;
    void progressoMaximo(int maximo) override;
    void definirProgressoPosicao(int posicao) override;
    void progressoVisivel(bool visivel) override;
    void cursorOcupado(bool ocupado) override;
    void gradeAlterada() override;
    void abrirArquivo(const std::filesystem::path& caminho) override;

private:
    int maximo_ = 0;
};

// A pesquisa classe V de SBGR, março de 2020, gerada uma vez por orbe-gerar-pesquisa na
// pasta de dados, e as células com falha que o gerador pôs nela (as críticas esperadas).
struct PesquisaGerada {
    std::filesystem::path arquivo;
    long falhas = -1;
};
PesquisaGerada pesquisaComFalhas(const std::filesystem::path& dados,
                                 const std::filesystem::path& gerador, int linhas,
                                 int falhasPorMil);

// A pasta do programa: as listas de referência do exemplo, vrt.dll com SBGR e um arquivo de
// críticas de 03/2020 (o de uma execução anterior, ou um vazio).
std::filesystem::path pastaProgramaSbgr(const std::filesystem::path& dados,
                                        const std::filesystem::path& exemplo);

// Pico de memória do processo (VmHWM), que zerarPicoMemoria recomeça do uso atual.
void zerarPicoMemoria();
double picoMemoriaMiB();
double memoriaAtualMiB();

// Escolhe a planilha pelo "Buscar", digita 03/2020, clica "Executar" e trata os eventos
// pendentes depois; as fases ficam em janela.fases.
void executarNaJanela(JanelaMedida& janela);

// As críticas que a execução gravou (quinta linha do arquivo de críticas), -1 sem o arquivo.
long criticasGravadas(const std::filesystem::path& pastaPrograma);

}  // namespace orbe::bench
