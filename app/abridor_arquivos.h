#pragma once
// A ação "abrir" do ambiente gráfico para um arquivo ou uma pasta, com o aviso de quando
// nenhum programa o abriu. No Linux vale o código de saída do xdg-open (ele começa mesmo
// quando não há navegador, e só o código diz que falhou): o aviso chega depois, sem parar a
// janela. No Windows, o ShellExecute do Qt responde na hora.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

class AbridorArquivos : public QObject {
public:
    using Falha = std::function<void(const QString& motivo)>;

    explicit AbridorArquivos(QObject* pai) : QObject(pai) {}
    ~AbridorArquivos() override;

    void abrir(const std::filesystem::path& caminho, Falha falhou);
};
