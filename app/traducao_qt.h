#pragma once
// As traduções do próprio Qt (qtbase_pt_BR.qm): os botões e diálogos prontos do Qt
// (Cancelar, Abrir...) em português. Os textos do programa já são escritos em português.

#include <QStringList>
#include <QTranslator>
#include <memory>

// Onde procurar, na ordem: a pasta "translations" ao lado do executável (onde o pacote do
// Windows a põe) e a das traduções da instalação do Qt (no Linux, o pacote do sistema).
QStringList pastasTraducaoQt();

// Carrega qtbase_pt_BR.qm da primeira pasta que o tiver e o instala na aplicação; nulo
// quando nenhuma o tem (os textos do Qt ficam em inglês). Destruído, sai da aplicação.
std::unique_ptr<QTranslator> instalarTraducaoQt(const QStringList& pastas);
