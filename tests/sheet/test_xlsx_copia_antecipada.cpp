// A cópia CSV antecipada da primeira planilha: o arquivo sai igual ao da cópia que relê a
// planilha inteira, qualquer que seja o caminho da leitura, e nada sobra na pasta quando a
// cópia não é pedida.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sheet/xlsx/xlsx_pasta.h"
#include "tests/sheet/test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using teste::PastaTemporaria;
namespace fs = std::filesystem;

// 300 linhas com lacunas (linhas 40 a 44 ausentes), vírgulas e aspas nos textos, números e
// colunas além das que a validação lê (BZ); a linha 120 está em branco nas 34 primeiras
// colunas, onde a contagem para.
std::string linhasPesquisa() {
    std::string linhas;
    for (int l = 1; l <= 300; ++l) {
        if (l >= 40 && l <= 44) continue;
        const std::string n = std::to_string(l);
        linhas += "<row r=\"" + n + "\">";
        if (l != 120) {
            linhas += "<c r=\"A" + n + "\"><v>" + n + "</v></c>";
            linhas += "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>nome, \"" + n + "\"</t></is></c>";
            linhas += "<c r=\"D" + n + "\"><v>0.5</v></c>";
        }
        if (l % 7 == 0) linhas += "<c r=\"BZ" + n + "\" t=\"s\"><v>0</v></c>";
        linhas += "</row>";
    }
    return linhas;
}

fs::path montarPesquisa(const PastaTemporaria& tmp, const std::string& linhas) {
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", teste::planilhaXml(linhas)});
    p.textos = teste::textosXml({"<t>longe</t>"});
    return teste::montarXlsx(tmp, p);
}

std::set<std::string> arquivosDa(const fs::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.insert(e.path().filename().string());
    return nomes;
}

// Como a validação lê: linha a linha até a primeira em branco, as primeiras colunas.
void lerComoAValidacao(PastaTrabalho& pasta, int ultimaLinha) {
    for (int l = 1; l <= ultimaLinha; ++l)
        for (int c = 1; c <= 49; ++c) (void)pasta.texto(l, c);
}

struct Caso {
    const char* nome;
    std::function<void(PastaTrabalho&)> leitura;  // entre antecipar e salvarCsv
};

TEST(CopiaAntecipadaXlsx, SaiIgualACopiaQueReleATudo) {
    PastaTemporaria tmp;
    const fs::path arquivo = montarPesquisa(tmp, linhasPesquisa());
    abrirXlsx(arquivo)->salvarCsv(1, tmp / "referencia.csv");
    const std::string referencia = teste::lerBytes(tmp / "referencia.csv");
    ASSERT_NE(referencia.find("\"nome, \"\"300\"\"\""), std::string::npos);

    const std::vector<Caso> casos = {
        {"até a linha em branco", [](PastaTrabalho& p) { lerComoAValidacao(p, 120); }},
        {"nada lido antes", [](PastaTrabalho&) {}},
        {"a planilha inteira e além", [](PastaTrabalho& p) { lerComoAValidacao(p, 400); }},
        {"só o cabeçalho", [](PastaTrabalho& p) { (void)p.texto(1, 1); }},
        {"volta atrás (recomeça a leitura)",
         [](PastaTrabalho& p) {
             (void)p.texto(200, 1);
             (void)p.texto(5, 2);
             (void)p.texto(10, 1);
         }},
        {"pula linhas e volta ao cabeçalho",
         [](PastaTrabalho& p) {
             (void)p.texto(100, 1);
             (void)p.texto(1, 3);
             (void)p.texto(42, 1);  // lacuna entre linhas lidas
             (void)p.texto(150, 4);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const fs::path destino = tmp / "copia.csv";
        fs::remove(destino);
        auto pasta = abrirXlsx(arquivo);
        pasta->anteciparCopiaCsv(destino);
        caso.leitura(*pasta);
        EXPECT_FALSE(fs::exists(destino)) << "o destino só aparece em salvarCsv";
        pasta->salvarCsv(1, destino);
        EXPECT_EQ(teste::lerBytes(destino), referencia);
        // A leitura continua sã depois da cópia.
        EXPECT_EQ(pasta->texto(1, 1), "1");
        EXPECT_EQ(pasta->texto(300, 1), "300");
        EXPECT_EQ(arquivosDa(tmp.caminho()), (std::set<std::string>{"teste.xlsx", "referencia.csv", "copia.csv"}));
    }
}

TEST(CopiaAntecipadaXlsx, NadaSobraQuandoACopiaNaoEPedida) {
    PastaTemporaria tmp;
    const fs::path arquivo = montarPesquisa(tmp, linhasPesquisa());
    const std::set<std::string> soAPasta{"teste.xlsx"};
    {
        auto pasta = abrirXlsx(arquivo);
        pasta->anteciparCopiaCsv(tmp / "copia.csv");
        lerComoAValidacao(*pasta, 120);
        EXPECT_EQ(arquivosDa(tmp.caminho()).size(), 2u) << "o temporário da cópia, ao lado do destino";
        pasta->desistirCopiaCsv();
        EXPECT_EQ(arquivosDa(tmp.caminho()), soAPasta);
        lerComoAValidacao(*pasta, 200);  // depois de desistir, só leitura
        EXPECT_EQ(arquivosDa(tmp.caminho()), soAPasta);
        // Pedida mesmo assim, a cópia relê a planilha e sai certa.
        pasta->salvarCsv(1, tmp / "copia.csv");
        auto referencia = abrirXlsx(arquivo);
        referencia->salvarCsv(1, tmp / "referencia.csv");
        EXPECT_EQ(teste::lerBytes(tmp / "copia.csv"), teste::lerBytes(tmp / "referencia.csv"));
        fs::remove(tmp / "copia.csv");
        fs::remove(tmp / "referencia.csv");
    }
    {
        auto pasta = abrirXlsx(arquivo);
        pasta->anteciparCopiaCsv(tmp / "copia.csv");
        lerComoAValidacao(*pasta, 120);
    }  // fechada sem salvarCsv
    EXPECT_EQ(arquivosDa(tmp.caminho()), soAPasta);
}

// Uma célula ilegível fora das colunas lidas desfaz a antecipação: a cópia pedida dá o
// mesmo erro da cópia que relê tudo, e nenhum arquivo fica.
TEST(CopiaAntecipadaXlsx, CelulaIlegivelDaOMesmoErroDaCopiaRelida) {
    PastaTemporaria tmp;
    std::string linhas = linhasPesquisa();
    linhas.insert(linhas.find("</row>", linhas.find("<row r=\"60\"")), "<c r=\"CA60\"><v>1,5</v></c>");
    const fs::path arquivo = montarPesquisa(tmp, linhas);
    const std::string esperado = teste::mensagemDe([&] { abrirXlsx(arquivo)->salvarCsv(1, tmp / "copia.csv"); });
    ASSERT_NE(esperado.find("CA60"), std::string::npos) << esperado;

    auto pasta = abrirXlsx(arquivo);
    pasta->anteciparCopiaCsv(tmp / "copia.csv");
    lerComoAValidacao(*pasta, 120);
    EXPECT_EQ(teste::mensagemDe([&] { pasta->salvarCsv(1, tmp / "copia.csv"); }), esperado);
    EXPECT_EQ(arquivosDa(tmp.caminho()), (std::set<std::string>{"teste.xlsx"}));
}

}  // namespace
}  // namespace orbe::planilha
