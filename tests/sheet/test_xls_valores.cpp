// Pastas .xls escritas registro a registro (tests/fixtures/gerar_arquivos_teste.py):
// lógicos, erros, resultados de fórmula, datas pelo formato e o sistema de 1904.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/planilha_marcada.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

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
    EXPECT_EQ(teste::lerBytes(tmp / "outra.csv"), "\"a, \"\"b\"\"\",\r\n,\r\n,7\r\n");
    pasta->salvarCsv(1, tmp / "especiais.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "especiais.csv"),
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

// Excel 5.0/95: os textos em bytes da página de código do arquivo (aqui a 850, do DOS), os
// mesmos valores e resultados de fórmula do BIFF8, datas pelo formato no sistema de 1904.
TEST(PastaXls, Excel95PelaPaginaDeCodigoComFormulasEDatas) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls95_valores_especiais.xls");
    ASSERT_EQ(pasta->quantidadePlanilhas(), 2);
    EXPECT_EQ(pasta->nomePlanilhaUtf8(1), "Ação");
    EXPECT_EQ(pasta->nomePlanilha(2), win1252DeUtf8("Última"));
    const CasoCelula casos[] = {
        {1, 1, Tipo::Texto, "ação"},  {1, 2, Tipo::Erro, "#N/A"},         {1, 3, Tipo::Logico, "False"},
        {2, 1, Tipo::Logico, "True"}, {2, 2, Tipo::Erro, "#DIV/0!"},      {2, 3, Tipo::Texto, "fórmula"},
        {2, 4, Tipo::Data, "02/03/2020 12:00:00"},
        {3, 1, Tipo::Data, "02/03/2020"}, {3, 2, Tipo::Data, "10:30:00"}, {3, 3, Tipo::Numero, "-2,25"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(pasta->valor(c.linha, c.coluna).tipo, c.tipo) << referenciaCelula(c.linha, c.coluna);
        EXPECT_EQ(std::string(pasta->texto(c.linha, c.coluna)), win1252DeUtf8(c.textoUtf8))
            << referenciaCelula(c.linha, c.coluna);
    }
    teste::PastaTemporaria tmp;
    pasta->salvarCsv(2, tmp / "ultima.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "ultima.csv"), win1252DeUtf8("çã\r\n"));
}

// O sistema de 1900 conta o 29/02/1900, que não houve: as séries 1 a 59 são um dia depois da
// contagem desde 30/12/1899, e a 60 fica o texto que o programa de planilhas mostra. A planilha
// marcada grava as datas de volta na série da pasta: lida de novo, mostra os mesmos textos.
TEST(PastaXls, DatasAntesDeMarcoDe1900) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_datas_1900.xls");
    const CasoCelula casos[] = {
        {1, 1, Tipo::Data, "01/01/1900"},  {2, 1, Tipo::Data, "10/01/1900 15:07:12"},
        {3, 1, Tipo::Data, "28/02/1900"},  {4, 1, Tipo::Texto, "29/02/1900"},
        {5, 1, Tipo::Texto, "29/02/1900 12:00:00"}, {6, 1, Tipo::Data, "01/03/1900"},
    };
    auto conferir = [&](PastaTrabalho& p, const char* qual) {
        for (const auto& c : casos) {
            EXPECT_EQ(p.valor(c.linha, c.coluna).tipo, c.tipo) << qual << " " << referenciaCelula(c.linha, c.coluna);
            EXPECT_EQ(std::string(p.texto(c.linha, c.coluna)), c.textoUtf8) << qual << " " << c.linha;
        }
    };
    conferir(*pasta, "xls");
    teste::PastaTemporaria tmp;
    ConteudoPlanilhaMarcada conteudo;
    conteudo.origem = pasta.get();
    conteudo.linhas = 6;
    conteudo.colunas = 1;
    conteudo.proximaCritica = [](MarcaCritica&) { return false; };
    gravarPlanilhaMarcada(conteudo, tmp / "marcada.xlsx");
    conferir(*abrirPastaTrabalho(tmp / "marcada.xlsx"), "marcada");
}

// O resultado de texto de uma fórmula vem no registro STRING seguinte; sem ele, o resultado
// falta, e o sistema não calcula fórmulas. O .xls guarda a fórmula compilada: a mensagem
// nomeia a célula, sem o texto dela.
TEST(PastaXls, FormulaSemResultadoGuardadoEncerraNomeandoACelula) {
    const fs::path caminho = fs::path(ORBE_FIXTURES) / "xls_formula_sem_resultado.xls";
    EXPECT_THROW_MSG(abrirPastaTrabalho(caminho),
                     "Não foi possível ler a célula B1 da planilha Contas da pasta de trabalho " + caminho.string() +
                         ": a fórmula não tem o resultado guardado no arquivo, e o sistema não calcula fórmulas: abra a "
                         "pasta de trabalho no programa de planilhas e salve-a antes de validar.");
}

TEST(PastaXls, ReferenciaForaDaPlanilhaDaErroComACelula) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xls_valores_especiais.xls");
    EXPECT_THROW_MSG(pasta->valor(kMaiorLinha + 1, 1), AllOf(HasSubstr("A1048577"), HasSubstr("Especiais")));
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
    for (const char* nome : {"xls_valores_especiais.xls", "xls_textos_continuados.xls", "pesquisa_v_libreoffice.xls",
                             "xls95_valores_especiais.xls"}) {
        const std::string original = teste::lerBytes(fs::path(ORBE_FIXTURES) / nome);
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
            teste::escreverBytes(caminho, variantes[i]);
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
