#pragma once
// A linha de comando da janela: orbe-validacao [--pasta DIR] [PLANILHA]. A planilha dada é a
// escolhida ao abrir (é também como o Windows passa um arquivo solto no ícone do programa ou
// aberto com "Abrir com").

#include <QCommandLineParser>
#include <QString>
#include <filesystem>
#include <optional>

struct OpcoesJanela {
    std::optional<std::filesystem::path> pasta;
    QString planilha;
    // Para o desenvolvedor: preenche o mês, executa e grava uma imagem da janela.
    QString captura;
    QString mes;
};

// As opções e o argumento da planilha no leitor, antes de ler os argumentos.
void prepararLeitor(QCommandLineParser& leitor);
// O que o leitor leu.
OpcoesJanela opcoesLidas(const QCommandLineParser& leitor);
