// As críticas que a execução entrega ao observador e a planilha marcada feita delas: lida de
// volta parte a parte (células, estilos, notas, ligações, contagens) e aberta no LibreOffice.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/apoio/arquivos.h"
#include "tests/apoio/execucao.h"
#include "tests/apoio/partes_pacote.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/planilha_xlsx.h"
#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "results/arquivo_criticas.h"
#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/planilha_marcada_execucao.h"
#include "run/trava_execucao.h"
#include "sheet/planilha_marcada.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

std::size_t em(int classe, const char* coluna) { return static_cast<std::size_t>(posicao(classe, coluna) - 1); }

// Uma pesquisa com o que a cópia precisa mostrar: números, datas, horas, data e hora, textos
// com acentos, aspas e quebra de linha, textos fora do windows-1252 (numa célula criticada e
// noutra não), células vazias; um cabeçalho recusado e linhas com críticas (uma delas numa
// célula vazia).
constexpr const char* kToquio = "東京 😀";
constexpr const char* kEmpresaToquio = "XYZ 東京";

std::vector<std::vector<std::string>> pesquisaVariada() {
    std::vector<std::string> cabecalho = cabecalhoClasse(5);
    cabecalho[2] = "ITEM_X";
    auto tipada = [] {
        std::vector<std::string> l = linhaValida(5);
        for (int p = 1; p <= 31; ++p) l[static_cast<std::size_t>(p - 1)] = "=n:4";
        l[em(5, "dia_voo")] = "=d:14/03/2020";
        l[em(5, "dia_entrevista")] = "=d:15/03/2020";
        l[em(5, "hora_entrevista")] = "=h:09:30";
        l[em(5, "num_voo")] = "=n:1234";
        return l;
    };
    std::vector<std::vector<std::string>> linhas = {cabecalho, tipada(), tipada(), tipada(), tipada()};
    linhas[1][em(5, "local_entrevista")] = "=dh:15/03/2020 09:30";
    linhas[2][em(5, "genero")] = "Z\"ã\nb";
    linhas[2][0] = "=n:7";
    linhas[2][em(5, "nome_pesq")] = "José \"Zé\" D'Ávila";
    linhas[3][em(5, "local_entrevista")] = "=d:01/01/1900";  // o número de série 1: data, não hora
    linhas[4][em(5, "genero")] = "";
    linhas[3][em(5, "nome_pesq")] = kToquio;
    linhas[4][em(5, "empresa_aerea")] = kEmpresaToquio;
    return linhas;
}

// Roda a validação da pasta com o observador que guarda as críticas.
class MarcadaTeste : public ::testing::Test {
protected:
    void SetUp() override {
        escreverListas(pasta.caminho());
        janela.planilha = pasta / "pesquisa.xlsx";
    }
    ResultadoExecucao executar(CriticasDaExecucao& criticas) {
        ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
        execucao.observar(&criticas);
        return execucao.executar();
    }
    // A pesquisa variada validada e, concluída com críticas, a cópia dela gravada em `destino`.
    ResultadoExecucao validarEMarcar(CriticasDaExecucao& criticas, const fs::path& destino) {
        gravarXlsx(janela.planilha, {{"Pesquisa", pesquisaVariada()}});
        const ResultadoExecucao resultado = executar(criticas);
        if (resultado == ResultadoExecucao::ConcluidaComCriticas) gravarPlanilhaMarcada(criticas, destino);
        return resultado;
    }
    std::vector<CriticaGuardada> guardadas(CriticasDaExecucao& criticas) {
        std::vector<CriticaGuardada> todas;
        CriticasDaExecucao::Leitor leitor = criticas.percorrer();
        while (const CriticaGuardada* c = leitor.proxima()) todas.push_back(*c);
        return todas;
    }
    PastaTemporaria pasta;
    JanelaGravadora janela;
    RelogioParado relogio{momentoDosTestes()};
};

TEST_F(MarcadaTeste, ObservadorRecebeAsCriticasDoArquivoNaMesmaOrdemComCelulaEValor) {
    gravarXlsx(janela.planilha, {{"Pesquisa", pesquisaVariada()}});
    CriticasDaExecucao criticas(true);
    ASSERT_EQ(executar(criticas), ResultadoExecucao::ConcluidaComCriticas);

    const std::vector<std::string> arquivo = lerArquivoTexto(pasta / "SBGR202003.vrt").linhas;
    const std::vector<CriticaGuardada> todas = guardadas(criticas);
    ASSERT_EQ(todas.size() + kLinhasCabecalhoCriticas, arquivo.size());
    for (std::size_t i = 0; i < todas.size(); ++i) {
        const CriticaGuardada& c = todas[i];
        EXPECT_EQ(linhaCritica({c.data, c.hora, c.pesquisador, regional::formatarMilhar(c.linha), c.campo, c.analise}),
                  arquivo[i + kLinhasCabecalhoCriticas])
            << i;
    }
    EXPECT_EQ(criticas.quantidade(), static_cast<std::int64_t>(todas.size()));

    // O cabeçalho vem primeiro, mesmo encontrado depois das entrevistas.
    EXPECT_EQ(todas[0].linha, 1);
    EXPECT_EQ(todas[0].coluna, 3);
    EXPECT_EQ(todas[0].valor, "ITEM_X");
    const auto genero = std::find_if(todas.begin(), todas.end(), [](const CriticaGuardada& c) { return c.campo == "GENERO"; });
    ASSERT_NE(genero, todas.end());
    EXPECT_EQ(genero->linha, 3);
    EXPECT_EQ(genero->coluna, posicao(5, "genero"));
    EXPECT_EQ(genero->valor, win1252DeUtf8("Z\"ã\nb"));
    EXPECT_EQ(genero->pesquisador, win1252DeUtf8("José \"Zé\" D'Ávila"));
    EXPECT_NE(genero->analise.find('\n'), std::string::npos);  // no arquivo a quebra vira branco

    ASSERT_TRUE(criticas.conclusao());
    EXPECT_EQ(criticas.conclusao()->quantidadeLinhas, 5);
    EXPECT_EQ(criticas.conclusao()->quantidadeColunas, 49);
    EXPECT_EQ(criticas.conclusao()->ierros, static_cast<int>(todas.size()));
    EXPECT_EQ(criticas.conclusao()->codigoValidacao, "");
}

TEST_F(MarcadaTeste, ContagensPorCampoETipoMaiorPrimeiroEmpatesPeloNome) {
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    for (const char* genero : {"X", "Y", "M", "Q"}) {
        linhas.push_back(linhaValida(5));
        linhas.back()[em(5, "genero")] = genero;
        linhas.back()[1] = "9";
    }
    linhas[1][em(5, "empresa_aerea")] = "XYZ";
    gravarXlsx(janela.planilha, {{"Pesquisa", linhas}});
    CriticasDaExecucao criticas(false);  // só as contagens
    ASSERT_EQ(executar(criticas), ResultadoExecucao::ConcluidaComCriticas);

    std::vector<std::pair<std::string, std::int64_t>> porCampo, porTipo;
    for (const Contagem& c : criticas.porCampo()) porCampo.emplace_back(c.nome, c.quantidade);
    for (const Contagem& c : criticas.porTipoMensagem()) porTipo.emplace_back(utf8DeWin1252(c.nome), c.quantidade);
    EXPECT_EQ(porCampo, (std::vector<std::pair<std::string, std::int64_t>>{{"ITEM_9", 4}, {"GENERO", 3}, {"EMPRESA_AEREA", 1}}));
    EXPECT_EQ(porTipo, (std::vector<std::pair<std::string, std::int64_t>>{
                           {"Valor […] fora da faixa de nota do item_9, para resposta de pax em conexao.", 4},
                           {"Valor […] não esperado para sexo.", 3},
                           {"Valor […] não encontrado na base de dados de empresas aéreas.", 1}}));
    EXPECT_THROW(criticas.percorrer(), Erro);
}

TEST(TipoDeMensagem, SoOValorCitadoSai) {
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"Valor [6] fora da faixa de nota do item_8.", "Valor […] fora da faixa de nota do item_8."},
        {"Valor [a]b] não esperado para sexo.", "Valor […] não esperado para sexo."},
        {"Valor [] não é uma hora válida.", "Valor […] não é uma hora válida."},
        {"Cabeçalho não está de acordo com a norma vigente.", "Cabeçalho não está de acordo com a norma vigente."},
        {"A biblioteca de Empresas Aéreas [vrt1.dll] não foi encontrada pelo sistema.",
         "A biblioteca de Empresas Aéreas [vrt1.dll] não foi encontrada pelo sistema."},
        {"Valor [texto cortado sem fecho", "Valor [texto cortado sem fecho"},
    };
    for (const auto& [mensagem, tipo] : casos)
        EXPECT_EQ(utf8DeWin1252(tipoDeMensagem(win1252DeUtf8(mensagem))), tipo) << mensagem;
}

TEST_F(MarcadaTeste, SemConclusaoOuComAPlanilhaMudadaNaoHaPlanilhaMarcada) {
    gravarXlsx(janela.planilha, {{"Pesquisa", pesquisaVariada()}});
    janela.respostaConfirmacao = false;
    escreverBytes(pasta / "SBGR202003.vrt", "anterior\r\n");
    CriticasDaExecucao cancelada(true);
    ASSERT_EQ(executar(cancelada), ResultadoExecucao::Encerrada);
    EXPECT_FALSE(cancelada.conclusao());
    EXPECT_THROW(gravarPlanilhaMarcada(cancelada, pasta / "m.xlsx"), Erro);

    janela.respostaConfirmacao = true;
    CriticasDaExecucao criticas(true);
    ASSERT_EQ(executar(criticas), ResultadoExecucao::ConcluidaComCriticas);
    std::vector<std::vector<std::string>> outra = pesquisaVariada();
    outra.pop_back();
    gravarXlsx(janela.planilha, {{"Pesquisa", outra}});
    try {
        gravarPlanilhaMarcada(criticas, pasta / "m.xlsx");
        ADD_FAILURE() << "a planilha mudou e a cópia foi gravada";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("mudou depois da validação"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(pasta / "m.xlsx"));
}

// ---- A leitura de volta, parte a parte, pelos leitores do próprio projeto ----

struct CelulaLida {
    int estilo = 0;
    std::string tipo;     // o t= da célula
    std::string valor;    // <v>, ou o texto de <is>
    std::string formula;
};

struct FolhaLida {
    std::map<std::string, CelulaLida> celulas;
    std::map<std::string, std::string> ligacoes;  // ref -> location
    std::string filtro;
    std::string paineis;  // ySplit e state do painel congelado

    // Uma célula que não foi gravada é vazia.
    std::string valor(const std::string& ref) const {
        auto c = celulas.find(ref);
        return c == celulas.end() ? std::string() : c->second.valor;
    }
};

class LeitorFolha : public planilha::ManipuladorXml {
public:
    explicit LeitorFolha(FolhaLida& folha) : f_(folha) {}
    void inicio(std::string_view nome, const char** a) override {
        auto at = [&](const char* n) { const char* v = planilha::atributoXml(a, n); return std::string(v ? v : ""); };
        if (nome == "c") {
            ref_ = at("r");
            CelulaLida& c = f_.celulas[ref_];
            c.estilo = at("s").empty() ? 0 : std::stoi(at("s"));
            c.tipo = at("t");
        } else if (nome == "v" || nome == "t" || nome == "f") {
            destino_ = nome == "f" ? &f_.celulas[ref_].formula : &f_.celulas[ref_].valor;
        } else if (nome == "hyperlink") {
            f_.ligacoes[at("ref")] = at("location");
        } else if (nome == "autoFilter") {
            f_.filtro = at("ref");
        } else if (nome == "pane") {
            f_.paineis = at("ySplit") + " " + at("state");
        }
    }
    void fim(std::string_view nome) override {
        if (nome == "v" || nome == "t" || nome == "f") destino_ = nullptr;
    }
    void texto(std::string_view t) override {
        if (destino_) *destino_ += t;
    }

private:
    FolhaLida& f_;
    std::string ref_;
    std::string* destino_ = nullptr;
};

// O formato de número e a cor de fundo de cada estilo de célula.
struct EstiloLido {
    std::string formatoNumero;
    std::string fundo;
};

class LeitorEstilos : public planilha::ManipuladorXml {
public:
    void inicio(std::string_view nome, const char** a) override {
        auto at = [&](const char* n) { const char* v = planilha::atributoXml(a, n); return std::string(v ? v : ""); };
        if (nome == "numFmt") formatos_[at("numFmtId")] = at("formatCode");
        else if (nome == "cellXfs") emXfs_ = true;
        else if (nome == "xf" && emXfs_) xfs_.emplace_back(at("numFmtId"), at("fillId"));
        else if (nome == "fill") fundos_.emplace_back();
        else if (nome == "fgColor" && !fundos_.empty()) fundos_.back() = at("rgb");
    }
    void fim(std::string_view nome) override {
        if (nome == "cellXfs") emXfs_ = false;
    }
    EstiloLido estilo(int indice) const {
        const auto& [numero, fundo] = xfs_.at(static_cast<std::size_t>(indice));
        auto formato = formatos_.find(numero);
        return {formato == formatos_.end() ? "" : formato->second, fundos_.at(std::stoul(fundo))};
    }

private:
    std::map<std::string, std::string> formatos_;
    std::vector<std::pair<std::string, std::string>> xfs_;
    std::vector<std::string> fundos_;
    bool emXfs_ = false;
};

class LeitorNotas : public planilha::ManipuladorXml {
public:
    void inicio(std::string_view nome, const char** a) override {
        if (nome == "comment") ref_ = planilha::atributoXml(a, "ref");
        if (nome == "t") emTexto_ = true;
    }
    void fim(std::string_view nome) override {
        if (nome == "t") emTexto_ = false;
    }
    void texto(std::string_view t) override {
        if (emTexto_) notas[ref_] += t;
    }
    std::map<std::string, std::string> notas;

private:
    std::string ref_;
    bool emTexto_ = false;
};

// A configuração de página de cada planilha e os títulos de impressão da pasta.
class LeitorImpressao : public planilha::ManipuladorXml {
public:
    void inicio(std::string_view nome, const char** a) override {
        auto at = [&](const char* n) { const char* v = planilha::atributoXml(a, n); return std::string(v ? v : ""); };
        if (nome == "pageSetup") {
            orientacoes.push_back(at("orientation"));
            larguraEmPaginas.push_back(at("fitToWidth"));
            notas.push_back(at("cellComments"));
        } else if (nome == "definedName") {
            titulo_ = at("name") == "_xlnm.Print_Titles";
            if (titulo_) titulos.emplace_back();
        }
    }
    void fim(std::string_view nome) override {
        if (nome == "definedName") titulo_ = false;
    }
    void texto(std::string_view t) override {
        if (titulo_) titulos.back() += t;
    }
    std::vector<std::string> orientacoes, larguraEmPaginas, notas, titulos;

private:
    bool titulo_ = false;
};

struct MarcadaLida {
    FolhaLida pesquisa, criticas, resumo;
    LeitorEstilos estilos;
    std::map<std::string, std::string> notas;
};

MarcadaLida lerMarcada(const fs::path& caminho) {
    MarcadaLida m;
    planilha::ArquivoZip zip(caminho);
    LeitorFolha p(m.pesquisa), c(m.criticas), r(m.resumo);
    planilha::lerParteXml(zip, "xl/worksheets/sheet1.xml", p);
    planilha::lerParteXml(zip, "xl/worksheets/sheet2.xml", c);
    planilha::lerParteXml(zip, "xl/worksheets/sheet3.xml", r);
    planilha::lerParteXml(zip, "xl/styles.xml", m.estilos);
    LeitorNotas notas;
    if (zip.contem("xl/comments1.xml")) planilha::lerParteXml(zip, "xl/comments1.xml", notas);
    m.notas = notas.notas;
    return m;
}

constexpr const char* kVermelhoClaro = "FFFFC7CE";

TEST_F(MarcadaTeste, PlanilhaMarcadaLidaDeVolta) {
    CriticasDaExecucao criticas(true);
    const fs::path destino = pasta / "marcada.xlsx";
    ASSERT_EQ(validarEMarcar(criticas, destino), ResultadoExecucao::ConcluidaComCriticas);
    const std::vector<CriticaGuardada> todas = guardadas(criticas);

    // As células como lidas: o mesmo texto e o mesmo tipo de valor, planilha por planilha.
    auto original = planilha::abrirPastaTrabalho(janela.planilha);
    auto copia = planilha::abrirPastaTrabalho(destino);
    ASSERT_EQ(copia->quantidadePlanilhas(), 3);
    EXPECT_EQ(copia->nomePlanilha(1), "Pesquisa");
    EXPECT_EQ(utf8DeWin1252(copia->nomePlanilha(2)), "Críticas");
    EXPECT_EQ(copia->nomePlanilha(3), "Resumo");
    for (int r = 1; r <= 5; ++r)
        for (int k = 1; k <= 50; ++k) {
            EXPECT_EQ(std::string(copia->texto(r, k)), std::string(original->texto(r, k))) << r << "," << k;
            EXPECT_EQ(copia->valor(r, k).tipo, original->valor(r, k).tipo) << r << "," << k;
        }

    // Lida como o arquivo a guarda, a cópia mostra o que o windows-1252 não tem, criticado ou não.
    auto copiaUtf8 = planilha::abrirPastaTrabalho(destino, planilha::ModoTexto::Utf8);
    EXPECT_EQ(std::string(copiaUtf8->texto(4, posicao(5, "nome_pesq"))), kToquio);
    EXPECT_EQ(std::string(copiaUtf8->texto(5, posicao(5, "empresa_aerea"))), kEmpresaToquio);

    const MarcadaLida m = lerMarcada(destino);
    EXPECT_EQ(m.pesquisa.paineis, "1 frozen");
    EXPECT_EQ(m.pesquisa.filtro, "A1:AW5");
    EXPECT_EQ(m.criticas.paineis, "1 frozen");
    auto estiloDe = [&](const std::string& ref) { return m.estilos.estilo(m.pesquisa.celulas.at(ref).estilo); };
    EXPECT_EQ(estiloDe("AG2").formatoNumero, "dd/mm/yyyy");
    EXPECT_EQ(estiloDe("AI2").formatoNumero, "hh:mm:ss");
    EXPECT_EQ(estiloDe("AJ2").formatoNumero, "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(m.pesquisa.valor("AJ4"), "1");
    EXPECT_EQ(estiloDe("AJ4").formatoNumero, "dd/mm/yyyy");
    EXPECT_EQ(estiloDe("A2").formatoNumero, "");

    // Pintadas e com nota exatamente as células criticadas; a nota é a crítica.
    // As críticas com o texto do arquivo de críticas: a quebra de linha do valor citado vira branco.
    std::map<std::string, std::string> esperadas;
    for (const CriticaGuardada& c : todas)
        esperadas[planilha::referenciaCelula(c.linha, c.coluna)] = utf8DeWin1252(textoDeRegistro(c.analise));
    std::set<std::string> pintadas;
    for (const auto& [ref, celula] : m.pesquisa.celulas)
        if (m.estilos.estilo(celula.estilo).fundo == kVermelhoClaro) pintadas.insert(ref);
    std::set<std::string> refs;
    for (const auto& [ref, texto] : esperadas) refs.insert(ref);
    EXPECT_EQ(pintadas, refs);
    EXPECT_EQ(m.notas, esperadas);
    EXPECT_TRUE(refs.count("C1"));  // o cabeçalho recusado
    const std::string generoVazio = planilha::referenciaCelula(5, posicao(5, "genero"));
    ASSERT_TRUE(refs.count(generoVazio));
    EXPECT_EQ(m.pesquisa.celulas.at(generoVazio).valor, "");  // vazia, mas pintada

    // "Críticas": uma linha por crítica, na ordem, com a ligação para a célula.
    for (std::size_t i = 0; i < todas.size(); ++i) {
        const std::string n = std::to_string(i + 2);
        const std::string ref = planilha::referenciaCelula(todas[i].linha, todas[i].coluna);
        EXPECT_EQ(m.criticas.valor("A" + n), std::to_string(todas[i].linha));
        EXPECT_EQ(m.criticas.valor("B" + n), ref);
        EXPECT_EQ(m.criticas.ligacoes.at("B" + n), "'Pesquisa'!" + ref);
        EXPECT_EQ(m.criticas.valor("C" + n), utf8DeWin1252(todas[i].campo));
        EXPECT_EQ(m.criticas.valor("D" + n), utf8DeWin1252(todas[i].valor));
        EXPECT_EQ(m.criticas.valor("E" + n), utf8DeWin1252(textoDeRegistro(todas[i].analise)));
        EXPECT_EQ(m.criticas.valor("E" + n).find('\n'), std::string::npos);
    }
    EXPECT_EQ(m.criticas.ligacoes.size(), todas.size());
    EXPECT_EQ(m.criticas.celulas.count("A" + std::to_string(todas.size() + 2)), 0u);

    // "Resumo": do que a cópia trata, o total e uma linha por campo, maior primeiro.
    EXPECT_NE(m.resumo.valor("A1").find("cópia para revisão"), std::string::npos);
    EXPECT_EQ(m.resumo.valor("B2"), "pesquisa.xlsx");
    EXPECT_EQ(m.resumo.valor("B3"), janela.planilha.string());
    EXPECT_EQ(m.resumo.valor("B4"), "SBGR");
    EXPECT_EQ(m.resumo.valor("B5"), "03/2020");
    EXPECT_EQ(m.resumo.valor("B6"), regional::formatarDataHora(momentoDosTestes()));
    EXPECT_EQ(m.resumo.valor("B7"), "5");
    EXPECT_EQ(m.resumo.valor("A8"), "Total de críticas");
    EXPECT_EQ(m.resumo.valor("B8"), std::to_string(todas.size()));
    EXPECT_NE(m.resumo.valor("A9").find("pasta de trabalho original"), std::string::npos);
    const std::vector<Contagem> porCampo = criticas.porCampo();
    ASSERT_EQ(m.resumo.valor("A12"), "Campo");
    for (std::size_t i = 0; i < porCampo.size(); ++i) {
        const std::string n = std::to_string(i + 13);
        EXPECT_EQ(m.resumo.valor("A" + n), utf8DeWin1252(porCampo[i].nome));
        EXPECT_EQ(m.resumo.valor("B" + n), std::to_string(porCampo[i].quantidade));
        if (i > 0) {
            EXPECT_GE(porCampo[i - 1].quantidade, porCampo[i].quantidade);
        }
    }

    // Para o papel: deitada, a linha de título em cada página, "Críticas" e "Resumo" numa
    // página de largura, as notas no fim.
    planilha::ArquivoZip zip(destino);
    LeitorImpressao impressao;
    for (int f = 1; f <= 3; ++f) planilha::lerParteXml(zip, "xl/worksheets/sheet" + std::to_string(f) + ".xml", impressao);
    planilha::lerParteXml(zip, "xl/workbook.xml", impressao);
    EXPECT_EQ(impressao.orientacoes, (std::vector<std::string>{"landscape", "landscape", "landscape"}));
    EXPECT_EQ(impressao.larguraEmPaginas, (std::vector<std::string>{"", "1", "1"}));
    EXPECT_EQ(impressao.notas, (std::vector<std::string>{"atEnd", "", ""}));
    EXPECT_EQ(impressao.titulos, (std::vector<std::string>{"'Pesquisa'!$1:$1", "'Críticas'!$1:$1", "'Resumo'!$1:$1"}));
}


// ---- A gravação sozinha, sobre uma pasta pequena ----

// Conta linhas, ligações e fórmulas de uma planilha grande sem guardar as células.
class ContadorFolha : public planilha::ManipuladorXml {
public:
    void inicio(std::string_view nome, const char** a) override {
        if (nome == "row") {
            ++linhas;
            ultimaLinha = planilha::atributoXml(a, "r");
        } else if (nome == "hyperlink") {
            ++ligacoes;
        } else if (nome == "f") {
            ++formulas;
            emFormula_ = true;
        }
    }
    void fim(std::string_view nome) override {
        if (nome == "f") emFormula_ = false;
    }
    void texto(std::string_view t) override {
        if (emFormula_ && formulas == 1) primeiraFormula += t;
    }
    int linhas = 0, ligacoes = 0, formulas = 0;
    std::string ultimaLinha, primeiraFormula;

private:
    bool emFormula_ = false;
};

class NomesDasFolhas : public planilha::ManipuladorXml {
public:
    void inicio(std::string_view nome, const char** a) override {
        if (nome == "sheet") nomes.emplace_back(planilha::atributoXml(a, "name"));
    }
    void fim(std::string_view) override {}
    void texto(std::string_view) override {}
    std::vector<std::string> nomes;
};

class GravacaoSozinha : public ::testing::Test {
protected:
    void SetUp() override {
        gravarXlsx(origem, {{"Pesquisa", {{"a", "b", "c"}, {"1", "2", "3"}}}});
        pasta_ = planilha::abrirPastaTrabalho(origem);
        conteudo.origem = pasta_.get();
        conteudo.linhas = 2;
        conteudo.colunas = 3;
    }
    PastaTemporaria pasta;
    fs::path origem = pasta / "origem.xlsx";
    planilha::ConteudoPlanilhaMarcada conteudo;

private:
    std::unique_ptr<planilha::PastaTrabalho> pasta_;
};

// Mais críticas que linhas numa planilha: a lista segue em "Críticas 2"; em cada folha, as
// primeiras 65 530 levam a ligação de verdade e as outras a fórmula HYPERLINK.
// O limite de uma célula conta caracteres (unidades UTF-16), não bytes: 20 000 ideogramas
// (60 000 bytes), os 32 767 que cabem numa célula e 16 383 emoji (32 766 unidades) passam inteiros.
TEST(GravacaoTextoLongo, LimiteDaCelulaContaCaracteresNaoBytes) {
    PastaTemporaria pasta;
    std::string vinteMil, cheio, emojis;
    for (int i = 0; i < 20000; ++i) vinteMil += "東";
    for (int i = 0; i < 32767; ++i) cheio += "東";
    for (int i = 0; i < 16383; ++i) emojis += "😀";
    const fs::path origem = pasta / "longos.xlsx";
    gravarXlsx(origem, {{"Pesquisa", {{vinteMil, cheio, emojis}}}});
    auto lida = planilha::abrirPastaTrabalho(origem, planilha::ModoTexto::Utf8);
    planilha::ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = lida.get();
    conteudo.textosOrigem = planilha::ModoTexto::Utf8;
    conteudo.linhas = 1;
    conteudo.colunas = 3;
    conteudo.proximaCritica = [](planilha::MarcaCritica&) { return false; };
    planilha::gravarPlanilhaMarcada(conteudo, pasta / "m.xlsx");
    auto copia = planilha::abrirPastaTrabalho(pasta / "m.xlsx", planilha::ModoTexto::Utf8);
    EXPECT_EQ(std::string(copia->texto(1, 1)), vinteMil);
    EXPECT_EQ(std::string(copia->texto(1, 2)), cheio);
    EXPECT_EQ(std::string(copia->texto(1, 3)), emojis);
}

TEST_F(GravacaoSozinha, CriticasAlemDoLimiteDeLinhasSeguemNaPlanilhaSeguinte) {
    const std::int64_t total = planilha::kCriticasPorPlanilha + 2;
    std::int64_t dadas = 0;
    conteudo.quantidadeCriticas = total;
    conteudo.proximaCritica = [&](planilha::MarcaCritica& m) {
        if (dadas == total) return false;
        m.linha = dadas == 0 ? 2 : 3;  // só a primeira cai numa célula copiada
        m.coluna = 1;
        m.critica = "x";
        ++dadas;
        return true;
    };
    const fs::path destino = pasta / "muitas.xlsx";
    planilha::gravarPlanilhaMarcada(conteudo, destino);

    planilha::LimitesZip semLimite;  // as linhas repetidas comprimem muito além do que uma planilha real
    semLimite.bytesPorParte = semLimite.bytesTotal = 8ull << 30;
    planilha::ArquivoZip zip(destino, semLimite);
    NomesDasFolhas nomes;
    planilha::lerParteXml(zip, "xl/workbook.xml", nomes);
    EXPECT_EQ(nomes.nomes, (std::vector<std::string>{"Pesquisa", "Críticas", "Críticas 2", "Resumo"}));
    ContadorFolha primeira, segunda;
    planilha::lerParteXml(zip, "xl/worksheets/sheet2.xml", primeira);
    planilha::lerParteXml(zip, "xl/worksheets/sheet3.xml", segunda);
    EXPECT_EQ(primeira.linhas, planilha::kMaiorLinha);
    EXPECT_EQ(primeira.ultimaLinha, std::to_string(planilha::kMaiorLinha));
    EXPECT_EQ(primeira.ligacoes, planilha::kLigacoesPorPlanilha);
    EXPECT_EQ(primeira.formulas, planilha::kCriticasPorPlanilha - planilha::kLigacoesPorPlanilha);
    EXPECT_EQ(primeira.primeiraFormula, "HYPERLINK(\"#'Pesquisa'!A3\",\"A3\")");
    EXPECT_EQ(segunda.linhas, 3);  // o título e as duas que sobraram
    EXPECT_EQ(segunda.ligacoes, 2);

    auto copia = planilha::abrirPastaTrabalho(destino);
    EXPECT_EQ(copia->quantidadePlanilhas(), 4);
    EXPECT_EQ(std::string(copia->texto(2, 1)), "1");
}

#ifndef _WIN32  // ligações simbólicas e renomear um arquivo aberto: POSIX
// Quem pode gravar na pasta do destino troca o temporário por uma ligação simbólica no meio da
// gravação: os bytes seguem pelo descritor para o temporário de verdade, o arquivo apontado não
// muda, e a troca é recusada em vez de ir parar no destino.
TEST_F(GravacaoSozinha, TemporarioTrocadoPorLigacaoSimbolicaNaoLevaABytesAOutroArquivo) {
    const fs::path vitima = pasta / "vitima.txt";
    escreverBytes(vitima, "intacta");
    const fs::path destino = pasta / "m.xlsx";
    bool trocado = false;
    int dadas = 0;
    conteudo.quantidadeCriticas = 1;
    conteudo.proximaCritica = [&](planilha::MarcaCritica& m) {
        if (!trocado) {
            for (const auto& e : fs::directory_iterator(pasta.caminho())) {
                const std::string nome = e.path().filename().string();
                if (nome.starts_with(".m.xlsx.") && nome.ends_with(".orbe.tmp")) {
                    fs::rename(e.path(), pasta / "levado");
                    fs::create_symlink(vitima, e.path());
                    trocado = true;
                }
            }
        }
        if (dadas++ > 0) return false;
        m.linha = 2;
        m.coluna = 1;
        m.critica = "Valor [1] fora da faixa.";
        return true;
    };
    try {
        planilha::gravarPlanilhaMarcada(conteudo, destino);
        ADD_FAILURE() << "a troca do temporário passou";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("foi trocado por outro"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(trocado);
    EXPECT_EQ(lerBytes(vitima), "intacta");
    EXPECT_FALSE(fs::exists(destino));
    EXPECT_FALSE(fs::is_symlink(destino));
    // O que foi gravado está no arquivo que o temporário era.
    EXPECT_EQ(planilha::abrirPastaTrabalho(pasta / "levado")->quantidadePlanilhas(), 3);
}
#endif

// --marcar grava a cópia dentro da execução: com a trava do aeroporto e mês ainda tomada, e
// com o destino conferido antes do primeiro arquivo.
TEST_F(MarcadaTeste, CopiaDaExecucaoGravadaComATravaDoMesTomada) {
    gravarXlsx(janela.planilha, {{"Pesquisa", pesquisaVariada()}});
    struct Espia : PlanilhaMarcadaNaExecucao {
        using PlanilhaMarcadaNaExecucao::PlanilhaMarcadaNaExecucao;
        void concluida(const ConclusaoExecucao& c) override {
            try {
                auto outra = travarAeroportoEMes(arquivo, "SBGR", MesReferencia("03/2020"));
                travaLivre = true;
            } catch (const Erro&) {
                travaLivre = false;
            }
            PlanilhaMarcadaNaExecucao::concluida(c);
        }
        fs::path arquivo;
        bool travaLivre = true;
    };
    CriticasDaExecucao criticas(true);
    const fs::path destino = pasta / "marcada.xlsx";
    Espia espia(criticas, destino);
    espia.arquivo = pasta / "SBGR202003.vrt";
    ExecucaoValidacao execucao(janela, pasta.caminho(), relogio);
    execucao.observar(&espia);
    ASSERT_EQ(execucao.executar(), ResultadoExecucao::ConcluidaComCriticas);
    EXPECT_FALSE(espia.travaLivre);
    EXPECT_EQ(planilha::abrirPastaTrabalho(destino)->quantidadePlanilhas(), 3);
    EXPECT_EQ(criticas.quantidade(), static_cast<std::int64_t>(guardadas(criticas).size()));
}

// Uma planilha guarda no máximo 65 530 ligações: da crítica seguinte em diante, a célula da
// "Críticas" leva a fórmula HYPERLINK para o mesmo lugar, com a referência como resultado.
TEST_F(MarcadaTeste, CriticasAlemDasLigacoesDeUmaPlanilhaLevamAFormulaHyperlink) {
    constexpr std::size_t kLigacoes = 65530;  // o limite do Excel
    constexpr std::size_t kColunasRuins = 31;  // as notas dos itens: texto onde se espera número
    const std::size_t entrevistas = kLigacoes / kColunasRuins + 1;
    std::vector<std::vector<std::string>> linhas = {cabecalhoClasse(5)};
    std::vector<std::string> ruim = linhaValida(5);
    for (std::size_t k = 0; k < kColunasRuins; ++k) ruim[k] = "abc";
    linhas.insert(linhas.end(), entrevistas, ruim);
    gravarXlsx(janela.planilha, {{"Pesquisa", linhas}});
    CriticasDaExecucao criticas(true);
    ASSERT_EQ(executar(criticas), ResultadoExecucao::ConcluidaComCriticas);
    const std::vector<CriticaGuardada> todas = guardadas(criticas);
    ASSERT_GT(todas.size(), kLigacoes + 1);
    gravarPlanilhaMarcada(criticas, pasta / "marcada.xlsx");

    const MarcadaLida m = lerMarcada(pasta / "marcada.xlsx");
    EXPECT_EQ(m.criticas.ligacoes.size(), kLigacoes);
    for (std::size_t i : {std::size_t{0}, kLigacoes - 1, kLigacoes, todas.size() - 1}) {
        SCOPED_TRACE(i);
        const std::string celula = "B" + std::to_string(i + 2);
        const std::string ref = planilha::referenciaCelula(todas[i].linha, todas[i].coluna);
        ASSERT_EQ(m.criticas.celulas.count(celula), 1u);
        const CelulaLida& lida = m.criticas.celulas.at(celula);
        EXPECT_EQ(lida.valor, ref);
        if (i < kLigacoes) {
            EXPECT_EQ(m.criticas.ligacoes.at(celula), "'Pesquisa'!" + ref);
            EXPECT_EQ(lida.formula, "");
        } else {
            EXPECT_EQ(m.criticas.ligacoes.count(celula), 0u);
            EXPECT_EQ(lida.formula, "HYPERLINK(\"#'Pesquisa'!" + ref + "\",\"" + ref + "\")");
        }
    }
}

#ifndef _WIN32  // o LibreOffice pela shell do POSIX
// ---- Um programa de planilhas a aceita ----

std::string entreAspas(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// CSV do LibreOffice: vírgula, aspas quando preciso (internas dobradas).
std::vector<std::vector<std::string>> lerCsv(const std::string& texto) {
    std::vector<std::vector<std::string>> linhas(1, std::vector<std::string>(1));
    bool aspas = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (aspas) {
            if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"') linhas.back().back() += texto[++i];
            else if (c == '"') aspas = false;
            else linhas.back().back() += c;
        } else if (c == '"') {
            aspas = true;
        } else if (c == ',') {
            linhas.back().emplace_back();
        } else if (c == '\n') {
            linhas.emplace_back(1);
        } else if (c != '\r') {
            linhas.back().back() += c;
        }
    }
    if (linhas.back().size() == 1 && linhas.back()[0].empty()) linhas.pop_back();
    return linhas;
}

bool temSoffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

TEST_F(MarcadaTeste, LibreOfficeAbreAsTresPlanilhas) {
    if (!temSoffice())
        GTEST_SKIP() << "soffice não está instalado (pacote libreoffice-calc-nogui): "
                        "não há como mostrar que um programa de planilhas abre a cópia marcada";
    CriticasDaExecucao criticas(true);
    const fs::path destino = pasta / "marcada.xlsx";
    ASSERT_EQ(validarEMarcar(criticas, destino), ResultadoExecucao::ConcluidaComCriticas);

    // Um perfil próprio: outras instâncias em paralelo não atrapalham. No idioma dos usuários,
    // que mostra dd/mm/yyyy como está (em inglês o LibreOffice o troca pela data do idioma).
    PastaTemporaria saida;
    const std::string comando = "LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 soffice -env:UserInstallation=file://" + (saida / "perfil").string() +
                                " --headless --convert-to "
                                "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
                                " --outdir " + entreAspas(saida.caminho().string()) + " " +
                                entreAspas(destino.string()) + " >/dev/null 2>&1";
    const int estado = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << comando;

    const auto pesquisa = lerCsv(lerBytes(saida / "marcada-Pesquisa.csv"));
    ASSERT_EQ(pesquisa.size(), 5u);
    EXPECT_EQ(pesquisa[0][0], "item_8");
    EXPECT_EQ(pesquisa[0][2], "ITEM_X");
    EXPECT_EQ(pesquisa[1][posicao(5, "dia_voo") - 1], "14/03/2020");
    EXPECT_EQ(pesquisa[1][posicao(5, "hora_entrevista") - 1], "09:30:00");
    EXPECT_EQ(pesquisa[1][posicao(5, "local_entrevista") - 1], "15/03/2020 09:30:00");
    EXPECT_EQ(pesquisa[2][posicao(5, "genero") - 1], "Z\"ã\nb");
    EXPECT_EQ(pesquisa[3][posicao(5, "nome_pesq") - 1], kToquio);
    EXPECT_EQ(pesquisa[4][posicao(5, "empresa_aerea") - 1], kEmpresaToquio);

    const auto lidas = lerCsv(lerBytes(saida / "marcada-Críticas.csv"));
    std::vector<std::vector<std::string>> esperadas = {{"Linha", "Célula", "Campo", "Valor", "Crítica"}};
    CriticasDaExecucao::Leitor leitor = criticas.percorrer();
    while (const CriticaGuardada* c = leitor.proxima())
        esperadas.push_back({std::to_string(c->linha), planilha::referenciaCelula(c->linha, c->coluna),
                             utf8DeWin1252(c->campo), utf8DeWin1252(c->valor), utf8DeWin1252(textoDeRegistro(c->analise))});
    EXPECT_EQ(lidas, esperadas);

    const auto resumo = lerCsv(lerBytes(saida / "marcada-Resumo.csv"));
    ASSERT_GE(resumo.size(), 8u);
    EXPECT_EQ(resumo[7], (std::vector<std::string>{"Total de críticas", std::to_string(esperadas.size() - 1)}));
}
bool temOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

// O openpyxl (python3-openpyxl) lê a cópia com os avisos tratados como erros: nada que ele
// precise consertar, e as ligações, o filtro, as notas e o "Resumo" no lugar.
TEST_F(MarcadaTeste, OpenpyxlLeACopiaSemAvisos) {
    if (!temOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl não está instalado: não há como mostrar que o openpyxl lê a cópia";
    CriticasDaExecucao criticas(true);
    const fs::path destino = pasta / "marcada.xlsx";
    ASSERT_EQ(validarEMarcar(criticas, destino), ResultadoExecucao::ConcluidaComCriticas);
    const std::vector<CriticaGuardada> todas = guardadas(criticas);
    std::set<std::string> celulas;
    for (const CriticaGuardada& c : todas) celulas.insert(planilha::referenciaCelula(c.linha, c.coluna));

    escreverBytes(pasta / "ler.py", R"(import sys, warnings
warnings.simplefilter("error")
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("|".join(wb.sheetnames))
c = wb["Críticas"]
print(c.max_row, c["B2"].hyperlink.location, c.freeze_panes, c.auto_filter.ref, c.print_title_rows)
p = wb["Pesquisa"]
print(sum(1 for linha in p.iter_rows() for x in linha if x.comment), p.page_setup.orientation, p["AG2"].number_format)
r = wb["Resumo"]
print(r["A8"].value, r["B8"].value)
)");
    const std::string comando = "/usr/bin/python3 " + entreAspas((pasta / "ler.py").string()) + " " +
                                entreAspas(destino.string()) + " >" + entreAspas((pasta / "lido.txt").string()) +
                                " 2>" + entreAspas((pasta / "erros.txt").string());
    const int estado = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << lerBytes(pasta / "erros.txt");
    const std::string n = std::to_string(todas.size());
    EXPECT_EQ(lerBytes(pasta / "lido.txt"),
              "Pesquisa|Críticas|Resumo\n" + std::to_string(todas.size() + 1) + " 'Pesquisa'!C1 A2 A1:E" +
                  std::to_string(todas.size() + 1) + " $1:$1\n" + std::to_string(celulas.size()) +
                  " landscape dd/mm/yyyy\nTotal de críticas " + n + "\n");
}
#endif  // _WIN32

}  // namespace
}  // namespace orbe::teste
