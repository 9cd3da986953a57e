// Pastas .xls escritas registro a registro (tests/fixtures/gerar_arquivos_teste.py):
// lógicos, erros, resultados de fórmula, datas pelo formato e o sistema de 1904.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/pasta_trabalho.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;
using Tipo = ValorCelula::Tipo;

struct CasoCelula {
    int linha, coluna;
    Tipo tipo;
    const char* textoUtf8;
};

TEST(PastaXls, LogicosErrosFormulasEDatas) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_valores_especiais.xls");
    const CasoCelula casos[] = {
        {1, 1, Tipo::Logico, "True"},  // BOOLERR: lógico, não o número 1
        {1, 2, Tipo::Logico, "False"},
        {1, 3, Tipo::Erro, "#N/A"},
        {1, 4, Tipo::Erro, "#DIV/0!"},
        {2, 1, Tipo::Logico, "True"},  // resultados guardados das fórmulas
        {2, 2, Tipo::Erro, "#VALUE!"},
        {2, 3, Tipo::Texto, "fórmula"},
        {2, 4, Tipo::Numero, "2,5"},
        {3, 1, Tipo::Data, "02/03/2020"},
        {3, 2, Tipo::Data, "02/03/2020 10:30:00"},
        {3, 3, Tipo::Data, "10:30:00"},
        {3, 4, Tipo::Texto, "média"},
        {3, 5, Tipo::Numero, "0,3"},
        {3, 6, Tipo::Vazio, ""},
        {4, 1, Tipo::Vazio, ""},  // fórmulas cujo resultado é o texto vazio (tipo 3 e STRING vazio)
        {4, 2, Tipo::Vazio, ""},
    };
    for (const auto& c : casos) {
        ValorCelula v = pasta->valor(c.linha, c.coluna);
        EXPECT_EQ(v.tipo, c.tipo) << referenciaCelula(c.linha, c.coluna);
        EXPECT_EQ(std::string(pasta->texto(c.linha, c.coluna)), win1252DeUtf8(c.textoUtf8))
            << referenciaCelula(c.linha, c.coluna);
    }
    EXPECT_EQ(pasta->quantidadePlanilhas(), 2);
    EXPECT_EQ(pasta->nomePlanilha(2), "Outra");
}

TEST(PastaXls, CopiaCsvComAspasELinhaVaziaNoMeio) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_valores_especiais.xls");
    teste::PastaTemporaria tmp;
    pasta->salvarCsv(2, tmp / "outra.csv");
    EXPECT_EQ(teste::lerArquivo(tmp / "outra.csv"), "\"a, \"\"b\"\"\",\r\n,\r\n,7\r\n");
    pasta->salvarCsv(1, tmp / "especiais.csv");
    EXPECT_EQ(teste::lerArquivo(tmp / "especiais.csv"),
              win1252DeUtf8("True,False,#N/A,#DIV/0!,\r\nTrue,#VALUE!,fórmula,\"2,5\",\r\n"
                            "02/03/2020,02/03/2020 10:30:00,10:30:00,média,\"0,3\"\r\n"));
    // A primeira planilha continua legível depois de copiar as outras.
    EXPECT_EQ(pasta->texto(1, 1), "True");
}

// Datas e datas com hora deslocadas para o sistema de 1900; parte inteira 0 é só hora,
// como no sistema de 1900 (o dia 0 de 1904 seria 01/01/1904, data que ninguém digita numa
// pesquisa; 00:00 e 10:30 são horas de entrevista).
TEST(PastaXls, SistemaDeDatas1904) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_sistema_1904.xls");
    EXPECT_EQ(pasta->texto(1, 1), "00:00:00");
    EXPECT_EQ(pasta->texto(2, 1), "02/03/2020");
    EXPECT_DOUBLE_EQ(pasta->valor(2, 1).numero, 43892);
    EXPECT_EQ(pasta->texto(3, 1), "10:30:00");
    EXPECT_DOUBLE_EQ(pasta->valor(3, 1).numero, 0.4375);
    EXPECT_EQ(pasta->texto(4, 1), "02/03/2020 10:30:00");
}

// O resultado de texto de uma fórmula vem no registro STRING seguinte; sem ele, o resultado
// falta, e o sistema não calcula fórmulas. O .xls guarda a fórmula compilada: a mensagem
// nomeia a célula, sem o texto dela.
TEST(PastaXls, FormulaSemResultadoGuardadoEncerraNomeandoACelula) {
    const fs::path caminho = fs::path(ORBE_FIXTURES) / "xls_formula_sem_resultado.xls";
    try {
        abrirPastaTrabalho(caminho);
        FAIL() << "leu a fórmula sem resultado";
    } catch (const Erro& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível ler a célula B1 da planilha Contas da pasta de trabalho " + caminho.string() +
                      ": a fórmula não tem o resultado guardado no arquivo, e o sistema não calcula fórmulas: abra a "
                      "pasta de trabalho no programa de planilhas e salve-a antes de validar.");
    }
}

TEST(PastaXls, ReferenciaForaDaPlanilhaDaErroComACelula) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_valores_especiais.xls");
    try {
        pasta->valor(kMaiorLinha + 1, 1);
        FAIL() << "leu além da última linha";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("A1048577"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Especiais"), std::string::npos) << e.what();
    }
}

TEST(PastaXls, TextosCompartilhadosQueSeguemEmOutroRegistro) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_textos_continuados.xls");
    EXPECT_EQ(pasta->texto(1, 1), "primeiro");
    EXPECT_EQ(pasta->texto(1, 2), "continua em outro registro");  // corta e segue em 16 bits
    EXPECT_EQ(pasta->texto(1, 3), "rico");                        // trechos de formatação pulados
    EXPECT_EQ(std::string(pasta->texto(1, 4)), win1252DeUtf8("ação"));  // dados fonéticos pulados
}

// Bytes trocados e cortes em todo o arquivo: ou lê, ou recusa com orbe::Erro; nunca cai
// (os testes também rodam com AddressSanitizer).
TEST(PastaXls, ArquivoDanificadoNuncaDerrubaALeitura) {
    teste::PastaTemporaria tmp;
    for (const char* nome : {"xls_valores_especiais.xls", "xls_textos_continuados.xls", "pesquisa_v_libreoffice.xls"}) {
        const std::string original = teste::lerArquivo(fs::path(ORBE_FIXTURES) / nome);
        std::vector<std::string> variantes;
        for (std::size_t p = 0; p < original.size(); p += 37) {
            std::string trocado = original;
            trocado[p] = static_cast<char>(~trocado[p]);
            variantes.push_back(trocado);
            variantes.push_back(original.substr(0, p));
        }
        int recusados = 0;
        for (std::size_t i = 0; i < variantes.size(); ++i) {
            fs::path caminho = tmp / "danificado.xls";
            teste::gravarArquivo(caminho, variantes[i]);
            try {
                auto pasta = abrirPastaTrabalho(caminho);
                for (int l = 1; l <= 6; ++l)
                    for (int c = 1; c <= 50; ++c) pasta->texto(l, c);
                for (int s = 1; s <= pasta->quantidadePlanilhas(); ++s) pasta->salvarCsv(s, tmp / "copia.csv");
            } catch (const Erro&) {
                ++recusados;
            }
        }
        EXPECT_GT(recusados, 0) << nome;
    }
}

}  // namespace
}  // namespace orbe::planilha
