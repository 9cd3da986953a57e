#pragma once
// Os controles da janela achados pelo objectName, como um usuário (ou um leitor de tela) os
// acha: os testes não dependem dos membros privados da janela.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <stdexcept>
#include <string>

#include "app/edicao_mes.h"

namespace ui {

template <class T>
T* controle(const QObject& janela, const char* nome) {
    T* achado = janela.findChild<T*>(QString::fromLatin1(nome));
    if (!achado) throw std::runtime_error(std::string("a janela não tem o controle ") + nome);
    return achado;
}

inline QLabel* Image1(const QObject& j) { return controle<QLabel>(j, "Image1"); }
inline QLabel* Label1(const QObject& j) { return controle<QLabel>(j, "Label1"); }
inline QLabel* Label2(const QObject& j) { return controle<QLabel>(j, "Label2"); }
inline QLabel* Label3(const QObject& j) { return controle<QLabel>(j, "Label3"); }
inline QLabel* Label4(const QObject& j) { return controle<QLabel>(j, "Label4"); }
inline QLabel* Label5(const QObject& j) { return controle<QLabel>(j, "Label5"); }
inline QLabel* lblAeroporto(const QObject& j) { return controle<QLabel>(j, "lblAeroporto"); }
inline QLineEdit* edArquivo(const QObject& j) { return controle<QLineEdit>(j, "edArquivo"); }
inline QPushButton* btnAbrirArquivo(const QObject& j) { return controle<QPushButton>(j, "btnAbrirArquivo"); }
inline EdicaoMes* MaskEdit1(const QObject& j) { return controle<EdicaoMes>(j, "MaskEdit1"); }
inline QPushButton* btnExecutar(const QObject& j) { return controle<QPushButton>(j, "btnExecutar"); }
inline QTableView* grid(const QObject& j) { return controle<QTableView>(j, "grid"); }
inline QLabel* lblPastaPrograma(const QObject& j) { return controle<QLabel>(j, "lblPastaPrograma"); }
inline QProgressBar* ProgressBar1(const QObject& j) { return controle<QProgressBar>(j, "ProgressBar1"); }

}  // namespace ui
