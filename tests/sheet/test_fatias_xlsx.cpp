// As fatias de linhas da primeira planilha (sheet/fatias_linhas.h): pelo XML cortado entre
// linhas e decodificado fora de ordem, os mesmos textos e os mesmos erros que a leitura célula
// a célula (PastaTrabalho::texto), qualquer que seja o XML; e a cópia CSV montada com elas
// igual à de salvarCsv.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sheet/fatias_linhas.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "tests/sheet/test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using teste::PastaTemporaria;
namespace fs = std::filesystem;

constexpr int kColunas = 6;

std::string textoOuErro(const std::function<std::string_view()>& ler) {
    try {
        return std::string(ler());
    } catch (const Erro& e) {
        return std::string("ERRO ") + e.what();
    }
}

struct Lido {
    std::map<int, std::vector<std::string>> linhas;  // só as que o arquivo traz
    std::string falha;                                // o erro depois da última linha
    bool recomecou = false;                           // o leitor recusou uma fatia
};

// Como a execução lê: várias fatias em curso, decodificadas em threads, confirmadas em ordem.
Lido lerPorFatias(PastaTrabalho& pasta) {
    Lido lido;
    auto leitor = pasta.lerFatias(kColunas);
    std::deque<std::unique_ptr<FatiaLinhas>> emCurso;
    bool fim = false;
    for (;;) {
        while (!fim && emCurso.size() < 4) {
            auto fatia = leitor->proximaFatia();
            if (!fatia) fim = true;
            else emCurso.push_back(std::move(fatia));
        }
        if (emCurso.empty()) break;
        std::vector<std::thread> threads;
        for (auto& f : emCurso) threads.emplace_back([&leitor, &f] { leitor->decodificar(*f); });
        for (auto& t : threads) t.join();
        std::unique_ptr<FatiaLinhas> fatia = std::move(emCurso.front());
        emCurso.pop_front();
        if (!leitor->confirmar(*fatia)) {
            lido.recomecou = true;
            emCurso.clear();
            fim = false;
            continue;
        }
        for (int i = 0; i < fatia->quantidade(); ++i) {
            auto& textos = lido.linhas[fatia->numero(i)];
            EXPECT_TRUE(textos.empty()) << "linha " << fatia->numero(i) << " repetida";
            for (int c = 1; c <= kColunas; ++c) textos.push_back(textoOuErro([&] { return fatia->texto(i, c); }));
        }
        if (fatia->falhaDepois()) {
            lido.falha = textoOuErro([&]() -> std::string_view { std::rethrow_exception(fatia->falhaDepois()); });
            break;
        }
    }
    return lido;
}

// O mesmo, célula a célula, e o erro que a leitura dá ao passar da última linha.
void conferirComALeituraPorCelula(const fs::path& arquivo, const Lido& lido) {
    auto pasta = abrirXlsx(arquivo);
    for (const auto& [linha, textos] : lido.linhas)
        for (int c = 1; c <= kColunas; ++c)
            EXPECT_EQ(textos[static_cast<std::size_t>(c - 1)], textoOuErro([&] { return pasta->texto(linha, c); }))
                << referenciaCelula(linha, c);
    const int depois = lido.linhas.empty() ? 1 : lido.linhas.rbegin()->first + 1;
    EXPECT_EQ(lido.falha, textoOuErro([&] { return abrirXlsx(arquivo)->texto(depois, 1); }));
}

std::string linha(int n, const std::string& celulas) {
    return "<row r=\"" + std::to_string(n) + "\">" + celulas + "</row>";
}

std::string celulasComuns(int n) {
    const std::string s = std::to_string(n);
    return "<c r=\"A" + s + "\"><v>" + s + "</v></c><c r=\"B" + s + "\" t=\"inlineStr\"><is><t>nome, \"" + s +
           "\"</t></is></c><c r=\"D" + s + "\" s=\"0\"><v>0.5</v></c><c r=\"E" + s + "\" t=\"s\"><v>0</v></c>";
}

// Linhas 1 a n, com a linha `especial` trocada por `xml` (0: nenhuma).
std::string linhasCom(int n, int especial = 0, const std::string& xml = {}) {
    std::string s;
    for (int l = 1; l <= n; ++l) s += l == especial ? xml : linha(l, celulasComuns(l));
    return s;
}

struct Caso {
    const char* nome;
    std::string linhas;
    bool recomeca;  // o XML não se deixa fatiar: a leitura segue em ordem, com os mesmos resultados
    std::string planilha = {};  // a parte inteira, quando não é planilhaXml(linhas)
};

TEST(FatiasXlsx, MesmosTextosEErrosQueALeituraPorCelula) {
    std::string semR;
    for (int l = 1; l <= 600; ++l) semR += "<row><c><v>" + std::to_string(l) + "</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
    std::string vazias = linhasCom(300);
    for (int l = 301; l <= 900; ++l) vazias += "<row r=\"" + std::to_string(l) + "\" spans=\"1:6\" s=\"1\" customFormat=\"1\"/>";
    std::string lacunas;
    for (int l = 1; l <= 700; ++l)
        if (l % 100 != 7) lacunas += l % 50 == 3 ? "<row r=\"" + std::to_string(l) + "\"></row>" : linha(l, celulasComuns(l));
    std::string celulasSemR;
    for (int l = 1; l <= 500; ++l)
        celulasSemR += linha(l, "<c><v>" + std::to_string(l) + "</v></c><c t=\"s\"><v>0</v></c><c r=\"E" + std::to_string(l) + "\"><v>1</v></c><c/>");
    std::string formula = linhasCom(700, 10, linha(10, "<c r=\"C10\"><f t=\"shared\" ref=\"C10:C600\" si=\"0\">A10*2</f><v>20</v></c>"));
    formula.replace(formula.find("<row r=\"500\">"), std::string("<row r=\"500\">").size(),
                    "<row r=\"500\"><c r=\"C500\"><f t=\"shared\" si=\"0\"/></c>");
    const std::string textoLongo(300 * 1024, 'a');
    std::string prefixada = std::string("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"") + teste::kNsPrincipal +
                            "\"><x:sheetData>";
    for (int l = 1; l <= 600; ++l)
        prefixada += "<x:row r=\"" + std::to_string(l) + "\"><x:c r=\"A" + std::to_string(l) + "\"><x:v>" +
                     std::to_string(l) + "</x:v></x:c></x:row>";
    prefixada += "</x:sheetData></x:worksheet>";

    const std::vector<Caso> casos = {
        {"comum, várias fatias", linhasCom(1000), false},
        {"linhas sem r", semR, true},
        {"linhas vazias <row/> depois dos dados", vazias, false},
        {"lacunas e <row></row>", lacunas, false},
        {"prefixo x:", {}, false, prefixada},
        {"linha maior que um pedaço inflado", linhasCom(600, 400, linha(400, "<c r=\"A400\" t=\"inlineStr\"><is><t>" + textoLongo + "</t></is></c>")), false},
        {"célula ilegível numa fatia tardia", linhasCom(900, 700, linha(700, "<c r=\"A700\"><v>1,5</v></c><c r=\"C700\" t=\"s\"><v>9</v></c>")), false},
        {"comentário com </row> entre linhas", linhasCom(700, 300, "<!-- </row> --><row r=\"300\"><c r=\"A300\"><v>300</v></c></row>"), false},
        {"corte dentro de um comentário", linhasCom(700, 256, "<!-- </row> --><row r=\"256\"><c r=\"A256\"><v>256</v></c></row>"), true},
        {"CDATA com </row>", linhasCom(700, 256, linha(256, "<c r=\"B256\" t=\"inlineStr\"><is><t><![CDATA[a</row>b]]></t></is></c>")), true},
        {"XML malformado numa fatia tardia", linhasCom(900, 600, "<row r=\"600\"><c r=\"A600\"><v>1</v></x></row>"), true},
        {"linha fora de ordem entre fatias", linhasCom(600, 257, linha(200, "<c r=\"A200\"><v>1</v></c>")), true},
        {"fórmula compartilhada de outra fatia, sem resultado", formula, true},
        {"</row > com branco: sem corte", [] { std::string s = linhasCom(700); for (std::size_t p; (p = s.find("</row>")) != std::string::npos;) s.replace(p, 6, "</row >"); return s; }(), false},
        {"células sem r", celulasSemR, false},
        {"número de linha inválido numa fatia tardia", linhasCom(600, 299, "<row r=\"299x\"/>"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria tmp;
        teste::PacoteTeste p;
        p.folhas.push_back({"Pesquisa", caso.planilha.empty() ? teste::planilhaXml(caso.linhas) : caso.planilha});
        p.textos = teste::textosXml({"<t>compartilhado</t>"});
        const fs::path arquivo = teste::montarXlsx(tmp, p);
        auto pasta = abrirXlsx(arquivo);
        const Lido lido = lerPorFatias(*pasta);
        EXPECT_EQ(lido.recomecou, caso.recomeca);
        EXPECT_FALSE(lido.linhas.empty());
        conferirComALeituraPorCelula(arquivo, lido);
    }
}

std::set<std::string> arquivosDa(const fs::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.insert(e.path().filename().string());
    return nomes;
}

// A cópia montada com as linhas das fatias sai igual à que salvarCsv grava, com colunas além
// das pedidas a lerFatias, lacunas e campos entre aspas; sem concluir, nada fica.
TEST(FatiasXlsx, CopiaCsvIgualAdeSalvarCsv) {
    PastaTemporaria tmp;
    std::string linhas;
    for (int l = 1; l <= 700; ++l) {
        if (l >= 40 && l <= 44) continue;
        std::string c = celulasComuns(l);
        if (l % 7 == 0) c += "<c r=\"BZ" + std::to_string(l) + "\" t=\"s\"><v>0</v></c>";
        linhas += linha(l, l == 120 ? std::string() : c);
    }
    teste::PacoteTeste p;
    p.folhas.push_back({"Pesquisa", teste::planilhaXml(linhas)});
    p.textos = teste::textosXml({"<t>longe</t>"});
    const fs::path arquivo = teste::montarXlsx(tmp, p);
    abrirXlsx(arquivo)->salvarCsv(1, tmp / "referencia.csv");

    for (bool concluir : {true, false}) {
        auto pasta = abrirXlsx(arquivo);
        auto leitor = pasta->lerFatias(kColunas);
        {
            CopiaCsvFatias copia(tmp / "copia.csv", nullptr);
            while (auto fatia = leitor->proximaFatia()) {
                leitor->decodificar(*fatia);
                ASSERT_TRUE(leitor->confirmar(*fatia));
                for (int i = 0; i < fatia->quantidade(); ++i) {
                    std::string campos;
                    const int n = camposCsv(*fatia, i, campos);
                    copia.linha(fatia->numero(i), campos, n);
                }
            }
            EXPECT_FALSE(fs::exists(tmp / "copia.csv"));
            if (concluir) copia.concluir();
        }
        if (concluir) {
            EXPECT_EQ(teste::lerBytes(tmp / "copia.csv"), teste::lerBytes(tmp / "referencia.csv"));
            fs::remove(tmp / "copia.csv");
        }
        EXPECT_EQ(arquivosDa(tmp.caminho()), (std::set<std::string>{"teste.xlsx", "referencia.csv"}));
    }
}

}  // namespace
}  // namespace orbe::planilha
