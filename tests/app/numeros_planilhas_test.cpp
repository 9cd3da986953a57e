// As pastas de trabalho que a janela grava (a exportação da grade e a planilha marcada) com a
// regional brasileira do usuário: todo número do XML com ponto decimal, como o formato pede.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "apoio_janela.h"
#include "rules/catalogos_itens.h"
#include "sheet/exportacao.h"
#include "tests/apoio/partes_pacote.h"
#include "tests/app/controles.h"

namespace {

namespace fs = std::filesystem;

// A regional do usuário na biblioteca C, como o Qt a põe no Linux; devolve a de antes ao sair.
class RegionalBrasileira {
public:
    RegionalBrasileira() : ativa_(std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr) {}
    ~RegionalBrasileira() { std::setlocale(LC_ALL, "C"); }
    bool ativa() const { return ativa_; }

private:
    bool ativa_;
};

// Valor de atributo (ou de propriedade de estilo do VML) que é um número, com unidade ou não.
bool pareceNumero(const std::string& valor) {
    static const std::regex numero(R"(-?\d+([.,]\d+)?(pt|in|px|mm|cm|em)?)");
    return std::regex_match(valor, numero);
}

bool numeroComPonto(std::string valor) {
    while (!valor.empty() && std::isalpha(static_cast<unsigned char>(valor.back()))) valor.pop_back();
    double lido = 0;
    const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), lido);
    return erro == std::errc() && fim == valor.data() + valor.size();
}

// Todo número dos atributos das partes XML e VML do pacote; devolve os que não se leem.
// coordsize e coordorigin do VML são pares de inteiros separados por vírgula, pelo formato.
std::vector<std::string> numerosIlegiveis(const fs::path& pacote, int& conferidos) {
    orbe::planilha::ArquivoZip zip(pacote);
    std::vector<std::string> ruins;
    static const std::regex atributo(R"re(([\w:]+)="([^"]*)")re");
    for (const std::string& nome : zip.nomes()) {
        if (!nome.ends_with(".xml") && !nome.ends_with(".vml") && !nome.ends_with(".rels")) continue;
        const std::string parte = zip.lerParte(nome);
        for (auto it = std::sregex_iterator(parte.begin(), parte.end(), atributo); it != std::sregex_iterator(); ++it) {
            const std::string chave = (*it)[1], valor = (*it)[2];
            if (chave == "coordsize" || chave == "coordorigin") continue;
            std::vector<std::string> pedacos;
            if (chave == "style") {
                static const std::regex propriedade(R"(([\w-]+):([^;]*))");
                for (auto p = std::sregex_iterator(valor.begin(), valor.end(), propriedade); p != std::sregex_iterator(); ++p)
                    pedacos.push_back((*p)[2]);
            } else {
                pedacos.push_back(valor);
            }
            for (const std::string& pedaco : pedacos) {
                if (!pareceNumero(pedaco)) continue;
                ++conferidos;
                if (!numeroComPonto(pedaco)) ruins.push_back(nome + ": " + chave + "=\"" + pedaco + "\"");
            }
        }
    }
    return ruins;
}

void escolherNoMenu(TfrmValidacao& janela, const QString& texto) {
    QMenu* menu = janela.findChild<QMenu*>(QStringLiteral("menuGrade"));
    ASSERT_NE(menu, nullptr);
    for (QAction* acao : menu->actions())
        if (acao->text() == texto) return acao->trigger();
    FAIL() << "sem o item " << texto.toStdString();
}

TEST(NumerosDasPlanilhasGravadas, ComARegionalBrasileiraOsNumerosDoXmlTemPonto) {
    RegionalBrasileira regional;
    if (!regional.ativa()) {
        if (std::getenv("ORBE_EXIGIR_LOCALE")) FAIL() << "locale pt_BR.UTF-8 não instalado";
        GTEST_SKIP() << "locale pt_BR.UTF-8 não instalado";
    }
    // A regional está mesmo na biblioteca C: é ela que estragava os números.
    char amostra[16];
    std::snprintf(amostra, sizeof amostra, "%.1f", 0.5);
    ASSERT_STREQ(amostra, "0,5");

    JanelaDeTeste t;
    t.criar();
    t.mostrar();
    // Uma validação com uma crítica no cabeçalho: a planilha marcada tem a nota dela (o VML).
    escreverBytes(t.pastaPrograma() / "vrt4.dll", "SBXX;5\r\n");
    orbe::planilha::PastaExportacao pesquisa;
    for (int p = 1; p <= 49; ++p)
        pesquisa.escrever(1, p, p == 3 ? std::string("ITEM_X") : orbe::itensNota(5, static_cast<std::uint8_t>(p)).str());
    const fs::path arquivo = t.pastaPrograma() / "pesquisa.xlsx";
    {
        const std::string antes = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");  // a pesquisa do teste é gravada como qualquer planilha
        pesquisa.salvar(arquivo);
        std::setlocale(LC_ALL, antes.c_str());
    }
    t.janela->escolherPlanilha(QString::fromStdString(orbe::sistema::utf8DoCaminho(arquivo)));
    t.janela->definirMes(QStringLiteral("03/2020"));
    t.janela->btnExecutarClick(nullptr);
    ASSERT_EQ(t.janela->ierros(), 1);

    escolherNoMenu(*t.janela, QStringLiteral("Exportar para planilha…"));
    escolherNoMenu(*t.janela, QStringLiteral("Abrir planilha marcada"));
    ASSERT_EQ(t.abertos.size(), 3u) << "o relatório, a exportação e a planilha marcada";
    EXPECT_TRUE(t.dialogos.mostradas.empty()) << t.dialogos.mostradas[0].texto.toStdString();
    for (std::size_t i = 1; i < t.abertos.size(); ++i) {
        SCOPED_TRACE(t.abertos[i].filename().string());
        int conferidos = 0;
        EXPECT_EQ(numerosIlegiveis(t.abertos[i], conferidos), std::vector<std::string>{});
        EXPECT_GT(conferidos, 10);  // margens, larguras, posições das notas...
    }
}

}  // namespace
