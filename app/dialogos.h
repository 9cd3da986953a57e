#pragma once
// As caixas modais da janela passam todas por aqui: a janela real usa as do Qt e os testes
// trocam por respostas roteirizadas, para nenhum teste parar num diálogo.

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

class DialogosJanela {
public:
    virtual ~DialogosJanela() = default;

    virtual void informacao(QWidget* pai, const QString& texto) = 0;   // informação, OK
    // OK (true) / Cancelar; o botão padrão (o do Enter) é o Cancelar, ou o OK com okPadrao.
    virtual bool confirmacao(QWidget* pai, const QString& texto, bool okPadrao = false) = 0;
    virtual void simples(QWidget* pai, const QString& texto) = 0;      // sem ícone, OK
    virtual void erro(QWidget* pai, const QString& texto) = 0;         // a caixa de erro padrão

    // Caixa de entrada; vazio quando o usuário cancela.
    virtual std::optional<QString> perguntarTexto(QWidget* pai, const QString& titulo,
                                                  const QString& rotulo,
                                                  const QString& padrao) = 0;

    // O diálogo Abrir: as planilhas primeiro ("Planilhas (*.xlsx *.xlsm *.xls *.ods)"), depois
    // "Todos os arquivos (*)", começando em pastaInicial (vazia: a do Qt); vazio quando cancelado.
    virtual std::optional<QString> escolherArquivo(QWidget* pai, const QString& pastaInicial) = 0;
};

// Os filtros do diálogo Abrir, no formato do QFileDialog.
QString filtrosAbrir();

class DialogosQt : public DialogosJanela {
public:
    void informacao(QWidget* pai, const QString& texto) override;
    bool confirmacao(QWidget* pai, const QString& texto, bool okPadrao = false) override;
    void simples(QWidget* pai, const QString& texto) override;
    void erro(QWidget* pai, const QString& texto) override;
    std::optional<QString> perguntarTexto(QWidget* pai, const QString& titulo,
                                          const QString& rotulo, const QString& padrao) override;
    std::optional<QString> escolherArquivo(QWidget* pai, const QString& pastaInicial) override;
};

// O componente Abrir da janela: não aparece nela; só chama o diálogo de escolha de arquivo.
class DialogoAbrir : public QObject {
public:
    DialogoAbrir(DialogosJanela& dialogos, QObject* pai) : QObject(pai), dialogos_(dialogos) {
        setObjectName(QStringLiteral("Abrir"));
    }
    // O caminho completo escolhido, ou vazio quando o usuário cancela.
    std::optional<QString> executar(QWidget* pai, const QString& pastaInicial) {
        return dialogos_.escolherArquivo(pai, pastaInicial);
    }

private:
    DialogosJanela& dialogos_;
};
