// As traduções do próprio Qt: as caixas e o diálogo Abrir falam português; os textos do
// programa ficam como estão.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

#include "app/dialogos.h"
#include "app/traducao_qt.h"
#include "apoio_janela.h"

namespace {

// O que a caixa modal aberta por `abrir` mostra: o título, os botões e os rótulos; a caixa
// é fechada como Cancelar.
struct CaixaVista {
    QString titulo;
    QStringList botoes;
    QStringList rotulos;
};

CaixaVista verCaixa(const std::function<void()>& abrir) {
    CaixaVista vista;
    QTimer espera;
    espera.setInterval(10);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* caixa = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible()) return;
        espera.stop();
        vista.titulo = caixa->windowTitle();
        for (auto* botao : caixa->findChildren<QAbstractButton*>())
            if (botao->isVisible() && !botao->text().isEmpty()) vista.botoes << botao->text();
        for (auto* rotulo : caixa->findChildren<QLabel*>())
            if (rotulo->isVisible() && !rotulo->text().isEmpty()) vista.rotulos << rotulo->text();
        caixa->reject();
    });
    espera.start();
    abrir();
    return vista;
}

TEST(TraducaoQt, CaixasEDialogoAbrirEmPortuguesETextosDoProgramaIntactos) {
    const auto traducao = instalarTraducaoQt(pastasTraducaoQt());
    ASSERT_NE(traducao, nullptr) << "qtbase_pt_BR.qm não achado (pacote qt6-translations-l10n)";
    DialogosQt dialogos;

    // A pergunta de sobrescrever.
    const CaixaVista confirmacao =
        verCaixa([&] { EXPECT_FALSE(dialogos.confirmacao(nullptr, QStringLiteral("Deseja continuar?"))); });
    EXPECT_EQ(confirmacao.titulo, QStringLiteral("ORBE"));
    EXPECT_TRUE(confirmacao.botoes.contains(QStringLiteral("Cancelar"))) << confirmacao.botoes.join('|').toStdString();
    EXPECT_TRUE(confirmacao.botoes.contains(QStringLiteral("OK")));
    EXPECT_FALSE(confirmacao.botoes.contains(QStringLiteral("Cancel")));
    EXPECT_TRUE(confirmacao.rotulos.contains(QStringLiteral("Deseja continuar?")));

    // A pergunta da primeira vez.
    const CaixaVista pergunta = verCaixa([&] {
        EXPECT_EQ(dialogos.perguntarTexto(nullptr, QStringLiteral("ORBE - Validação de Planilha de VRT"),
                                          QStringLiteral("Código ICAO do Aeroporto"), QString()),
                  std::nullopt);
    });
    EXPECT_EQ(pergunta.titulo, QStringLiteral("ORBE - Validação de Planilha de VRT"));
    EXPECT_TRUE(pergunta.botoes.contains(QStringLiteral("Cancelar"))) << pergunta.botoes.join('|').toStdString();
    EXPECT_TRUE(pergunta.rotulos.contains(QStringLiteral("Código ICAO do Aeroporto")));

    // O diálogo Abrir (sem título dado: o do Qt).
    const CaixaVista abrir = verCaixa([&] { EXPECT_EQ(dialogos.escolherArquivo(nullptr, QString()), std::nullopt); });
    EXPECT_EQ(abrir.titulo, QStringLiteral("Abrir"));
    EXPECT_TRUE(abrir.botoes.contains(QStringLiteral("Cancelar"))) << abrir.botoes.join('|').toStdString();
    EXPECT_FALSE(abrir.botoes.contains(QStringLiteral("Cancel")));
    // A coluna Tipo da lista de arquivos: o catálogo traz estes textos com o nome antigo do
    // contexto, e o Qt 6 os pede com o novo.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Pasta"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("xlsx")),
              QStringLiteral("Arquivo xlsx"));
}

TEST(TraducaoQt, PrimeiroAPastaAoLadoDoExecutavelDepoisADoQt) {
    const QStringList pastas = pastasTraducaoQt();
    ASSERT_EQ(pastas.size(), 2);
    EXPECT_EQ(pastas[0], QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    EXPECT_EQ(pastas[1], QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    // Uma cópia numa pasta "translations" vale antes das seguintes; pasta sem o arquivo é pulada.
    PastaTemporaria temporaria;
    const QString vazia = QString::fromStdString((temporaria.caminho() / "vazia").string());
    const QString aoLado = QString::fromStdString((temporaria.caminho() / "translations").string());
    ASSERT_TRUE(QDir().mkpath(vazia));
    ASSERT_TRUE(QDir().mkpath(aoLado));
    ASSERT_TRUE(QFile::copy(pastas[1] + QStringLiteral("/qtbase_pt_BR.qm"), aoLado + QStringLiteral("/qtbase_pt_BR.qm")));
    {
        const auto traducao = instalarTraducaoQt({vazia, aoLado, pastas[1]});
        ASSERT_NE(traducao, nullptr);
        EXPECT_EQ(traducao->filePath(), aoLado + QStringLiteral("/qtbase_pt_BR.qm"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }
    // Sem a tradução (nenhuma pasta a tem), tudo segue no inglês do Qt; e a anterior saiu com o dono.
    EXPECT_EQ(instalarTraducaoQt({vazia}), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
