// Com qualquer número de núcleos a execução grava os mesmos bytes que com um só: o arquivo de
// críticas, o relatório, as cópias CSV e a planilha marcada. Planilhas de vários blocos, com o
// que cruza as linhas: a última linha, a linha vazia, a primeira crítica tardia (a cópia CSV
// antecipada desfeita) e uma lista editada no meio da leitura.
// (O JSON da linha de comando vem do mesmo observador que a planilha marcada.)

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/planilha_marcada_execucao.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"
#include "tests/apoio/partes_pacote.h"
#include "tests/sheet/test_xlsx_montagem.h"

namespace orbe::teste {
namespace {

// Edita a lista de empresas quando a leitura passa de uma linha.
class JanelaQueEditaLista : public JanelaGravadora {
public:
    void andamento(Fase fase, int linha) override {
        if (fase == Fase::Leitura && linha == linhaDaEdicao && editar) editar();
    }
    int linhaDaEdicao = 0;
    std::function<void()> editar;
};

struct Caso {
    const char* nome;
    int linhas;                 // de entrevista
    std::vector<int> comFalha;  // linhas com gênero inválido
    int vazia = 0;              // linha vazia no meio (0: nenhuma)
    int linhaDaEdicao = 0;      // a lista de empresas perde "GLO" ao passar dela (0: não muda)
    // O XML da planilha mexido depois de gravado (o que os produtores comuns não gravam).
    std::function<void(std::string&)> mexerNoXml = {};
    const char* erroCom = nullptr;  // a execução para com o erro que traz este texto
};

// A célula `referencia` ("AN900") do XML da planilha trocada por `xml`.
void trocarCelula(std::string& planilha, const std::string& referencia, const std::string& xml) {
    const std::size_t inicio = planilha.find("<c r=\"" + referencia + "\"");
    ASSERT_NE(inicio, std::string::npos) << referencia;
    const std::size_t fimTag = planilha.find('>', inicio);
    const std::size_t fim = planilha[fimTag - 1] == '/' ? fimTag + 1 : planilha.find("</c>", inicio) + 4;
    planilha.replace(inicio, fim - inicio, xml);
}

std::string refDe(int linha, const char* coluna) { return planilha::referenciaCelula(linha, posicao(5, coluna)); }

// O mesmo pacote com a parte da planilha mexida.
void mexerNaPlanilha(const std::filesystem::path& arquivo, const std::function<void(std::string&)>& mexer) {
    planilha::teste::Partes partes;
    {
        planilha::ArquivoZip zip(arquivo);
        for (const std::string& parte : zip.nomes()) partes.emplace_back(parte, zip.lerParte(parte));
    }
    for (auto& [nome, conteudo] : partes)
        if (nome == "xl/worksheets/sheet1.xml") mexer(conteudo);
    planilha::teste::gravarZip(arquivo, partes);
}

// Na mesma pasta a cada vez (o relatório traz o caminho da cópia CSV), esvaziada antes.
// A planilha é gravada uma vez por caso: a libxlsxwriter põe a hora nela, e o código muda.
std::string planilhaDoCaso(const Caso& caso) {
    PastaTemporaria pasta;
    std::vector<std::vector<std::string>> linhas{cabecalhoClasse(5)};
    for (int r = 2; r <= caso.linhas + 1; ++r) {
        std::vector<std::string> l = linhaValida(5);
        l[static_cast<std::size_t>(posicao(5, "empresa_aerea") - 1)] = "GLO";
        for (int f : caso.comFalha)
            if (f == r) l[static_cast<std::size_t>(posicao(5, "genero") - 1)].assign(1, 'x');  // não = "x": -Wrestrict falso no GCC 12 -O3
        if (r == caso.vazia) l.assign(l.size(), "");
        linhas.push_back(std::move(l));
    }
    gravarXlsx(pasta / "pesquisa.xlsx", {{"Pesquisa", linhas}, {"Outra", {{"a", "b"}}}});
    if (caso.mexerNoXml) mexerNaPlanilha(pasta / "pesquisa.xlsx", caso.mexerNoXml);
    return lerBytes(pasta / "pesquisa.xlsx");
}

std::map<std::string, std::string> executarCom(const Caso& caso, int nucleos, const PastaTemporaria& pasta) {
    static std::map<std::string, std::string> planilhas;
    if (!planilhas.contains(caso.nome)) planilhas[caso.nome] = planilhaDoCaso(caso);
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) std::filesystem::remove(e.path());
    escreverListas(pasta.caminho());
    JanelaQueEditaLista janela;
    janela.planilha = pasta / "pesquisa.xlsx";
    escreverBytes(janela.planilha, planilhas[caso.nome]);
    janela.linhaDaEdicao = caso.linhaDaEdicao;
    janela.editar = [&] { std::ofstream(pasta / "vrt1.dll", std::ios::binary) << "TAM Latam\r\n"; };

    CriticasDaExecucao criticas(true);
    RelogioParado relogio{momentoDosTestes()};
    ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
    execucao.usarNucleos(nucleos);
    execucao.observar(&criticas);
    const ResultadoExecucao resultado = execucao.executar();
    EXPECT_EQ(resultado == ResultadoExecucao::Encerrada, caso.erroCom != nullptr) << janela.mensagens().size();

    std::map<std::string, std::string> gravados;
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) {
        const std::string nome = e.path().filename().string();
        if (!nome.starts_with("vrt") && nome != "pesquisa.xlsx") gravados[nome] = lerBytes(e.path());
    }
    const std::filesystem::path marcada = pasta.caminho().parent_path() / (pasta.caminho().filename().string() + "-m.xlsx");
    if (!caso.erroCom) {
        gravarPlanilhaMarcada(criticas, marcada);
        {
            // Cada parte da marcada, fora a que traz a hora da gravação (fechada antes de apagar).
            planilha::ArquivoZip zip(marcada);
            for (const std::string& parte : zip.nomes())
                if (parte != "docProps/core.xml") gravados["(marcada) " + parte] = zip.lerParte(parte);
        }
        std::filesystem::remove(marcada);
    }
    gravados["(erros na janela)"] = std::to_string(janela.erros);
    for (const Evento& e : janela.mensagens()) gravados["(mensagens)"] += e.tipo + ": " + e.texto + "\n";
    return gravados;
}

const std::vector<Caso> kCasos = {
    {"falha só na última linha", 1300, {1301}},
    {"linha vazia no meio, falha depois dela", 1300, {900}, 700},
    {"primeira crítica tardia desfaz a cópia CSV", 1300, {1200, 1250}},
    {"sem críticas: cópias CSV", 1300, {}},
    {"lista editada durante a leitura", 1300, {5}, 0, 512},
    // O XML cortado em fatias onde ele foge do comum.
    {"corte dentro de um comentário", 1300, {1000}, 0, 0,
     [](std::string& x) { x.insert(x.find("<row r=\"256\""), "<!-- </row> -->"); }},
    {"CDATA com </row> numa célula de texto", 1300, {}, 0, 0,
     [](std::string& x) {
         trocarCelula(x, refDe(300, "nome_pax"), "<c r=\"" + refDe(300, "nome_pax") +
                                                    "\" t=\"inlineStr\"><is><t><![CDATA[Ana</row>Maria]]></t></is></c>");
     }},
    {"linhas <row/> e <row></row> depois dos dados", 1300, {}, 0, 0,
     [](std::string& x) {
         std::string vazias;
         for (int l = 1302; l <= 2000; ++l)
             vazias += l % 2 ? "<row r=\"" + std::to_string(l) + "\" spans=\"1:49\" ht=\"15\"/>"
                             : "<row r=\"" + std::to_string(l) + "\"></row>";
         x.insert(x.find("</sheetData>"), vazias);
     }},
    {"<row></row> no meio", 1300, {400, 900}, 0, 0,
     [](std::string& x) {
         const std::size_t inicio = x.find("<row r=\"700\"");
         x.replace(inicio, x.find("</row>", inicio) + 6 - inicio, "<row r=\"700\"></row>");
     }},
    {"linha maior que um pedaço inflado", 1300, {}, 0, 0,
     [](std::string& x) {
         trocarCelula(x, refDe(600, "contato_pax"), "<c r=\"" + refDe(600, "contato_pax") + "\" t=\"inlineStr\"><is><t>" +
                                                       std::string(400 * 1024, 'a') + "</t></is></c>");
     }},
    {"linhas sem r: a leitura em ordem", 1300, {3, 1290}, 0, 0,
     [](std::string& x) {
         for (std::size_t p = 0; (p = x.find("<row r=\"", p)) != std::string::npos;)
             x.erase(p + 4, x.find('"', p + 8) + 1 - (p + 4));
     }},
    {"célula ilegível numa fatia tardia", 1300, {20}, 0, 0,
     [](std::string& x) { trocarCelula(x, refDe(1100, "genero"), "<c r=\"" + refDe(1100, "genero") + "\"><v>1,5</v></c>"); },
     "o valor numérico \"1,5\""},
    {"célula ilegível da contagem numa fatia tardia", 1300, {20}, 0, 0,
     [](std::string& x) { trocarCelula(x, "B1000", "<c r=\"B1000\" t=\"d\"><v>ontem</v></c>"); }, "célula B1000: a data"},
    {"XML malformado numa fatia tardia", 1300, {}, 0, 0,
     [](std::string& x) { x.insert(x.find("<row r=\"1200\""), "<x>"); }, "XML malformado"},
};

class NucleosMesmosBytes : public ::testing::TestWithParam<Caso> {};

TEST_P(NucleosMesmosBytes, ComQualquerNumeroDeNucleos) {
    const Caso& caso = GetParam();
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    const auto referencia = executarCom(caso, 1, pasta);
    EXPECT_EQ(referencia.contains("SBGR202003.vrt"), !caso.erroCom);
    EXPECT_EQ(referencia.contains("SBGRhvl032020.html"), !caso.erroCom);
    if (caso.erroCom) {
        EXPECT_NE(referencia.at("(mensagens)").find(caso.erroCom), std::string::npos) << referencia.at("(mensagens)");
    }
    // Depois da linha vazia nada conta: sem crítica contada, as cópias CSV ficam.
    const bool semCriticas = std::ranges::all_of(caso.comFalha, [&](int f) { return caso.vazia && f > caso.vazia; });
    EXPECT_EQ(referencia.contains("SBGR_2020_ 03_RESULTADOVRT.csv"), semCriticas && !caso.erroCom);
    for (int nucleos : {2, 5}) {
        SCOPED_TRACE(nucleos);
        const auto com = executarCom(caso, nucleos, pasta);
        ASSERT_EQ(com.size(), referencia.size());
        for (const auto& [nome, bytes] : referencia) {
            ASSERT_TRUE(com.contains(nome)) << nome;
            EXPECT_TRUE(com.at(nome) == bytes) << nome << " difere";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, NucleosMesmosBytes, ::testing::ValuesIn(kCasos), [](const ::testing::TestParamInfo<Caso>& parametro) {
    std::string nome = parametro.param.nome;
    for (char& c : nome)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return nome;
});

// A edição feita quando a contagem passa da linha 512 (a última da segunda fatia de 256) vale
// a partir da fatia seguinte: até a 512 "GLO" passa, da 513 em diante não.
TEST(NucleosMesmoResultado, EdicaoDaListaValeAPartirDaFatiaSeguinte) {
    PastaTemporaria pasta;
    const auto gravados = executarCom({"edição", 1300, {}, 0, 512}, 4, pasta);
    const std::string& criticas = gravados.at("SBGR202003.vrt");
    EXPECT_EQ(criticas.find(";512;"), std::string::npos);
    EXPECT_NE(criticas.find(";513;"), std::string::npos);
    EXPECT_NE(criticas.find(";1.301;"), std::string::npos);
}

}  // namespace
}  // namespace orbe::teste
