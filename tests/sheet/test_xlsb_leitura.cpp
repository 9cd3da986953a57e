// Pastas .xlsb: os valores que os registros BIFF12 trazem (tests/fixtures/gerar_arquivos_teste.py)
// e os pacotes quebrados montados na hora, sempre com um orbe::Erro claro, nunca uma queda.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "sheet/pasta_trabalho.h"
#include "sheet/zip/zip_leitor.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Tipo = ValorCelula::Tipo;

struct CasoCelula {
    int linha, coluna;
    Tipo tipo;
    const char* textoUtf8;
};

// Resultados de fórmula guardados, erros, células só de formatação, texto com trechos, datas
// e horas pelo estilo no sistema de 1904; a segunda planilha, muito oculta, ainda conta.
TEST(PastaXlsb, ValoresDosRegistrosDeCelula) {
    auto pasta = abrirPastaTrabalho(fs::path(ORBE_FIXTURES) / "xlsb_valores_especiais.xlsb");
    ASSERT_EQ(pasta->quantidadePlanilhas(), 2);
    EXPECT_EQ(pasta->nomePlanilha(1), "Especiais");
    EXPECT_EQ(pasta->nomePlanilha(2), "Outra");
    const CasoCelula casos[] = {
        {1, 1, Tipo::Logico, "True"},    {1, 2, Tipo::Erro, "#N/A"},
        {1, 3, Tipo::Vazio, ""},         {1, 4, Tipo::Texto, "ação"},
        {1, 5, Tipo::Texto, "rico"},     {1, 6, Tipo::Vazio, ""},
        {1, 7, Tipo::Texto, "só trechos"},
        {2, 1, Tipo::Texto, "fórmula"},  {2, 2, Tipo::Data, "02/03/2020 12:00:00"},
        {2, 3, Tipo::Logico, "False"},   {2, 4, Tipo::Erro, "#DIV/0!"},
        {2, 5, Tipo::Numero, "0,3"},     {3, 1, Tipo::Vazio, ""},
        {4, 1, Tipo::Data, "02/03/2020"}, {4, 2, Tipo::Data, "06:00:00"},
        {4, 3, Tipo::Data, "10:30:00"},  {4, 4, Tipo::Numero, "-2,25"},
        {4, 5, Tipo::Numero, "1E20"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(pasta->valor(c.linha, c.coluna).tipo, c.tipo) << referenciaCelula(c.linha, c.coluna);
        EXPECT_EQ(std::string(pasta->texto(c.linha, c.coluna)), win1252DeUtf8(c.textoUtf8))
            << referenciaCelula(c.linha, c.coluna);
    }
    teste::PastaTemporaria tmp;
    pasta->salvarCsv(2, tmp / "outra.csv");
    EXPECT_EQ(teste::lerBytes(tmp / "outra.csv"), ",\"a, \"\"b\"\"\"\r\n");
}

// Um pacote .xlsb mínimo: a pasta com a planilha "Pesquisa" e os registros dados entre o
// início e o fim dos dados dela; `textos`, se houver, na tabela de textos compartilhados.
std::string sete(std::uint32_t n) {
    std::string s;
    do {
        unsigned char b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        s += static_cast<char>(b);
    } while (n);
    return s;
}

std::string u32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string registro(std::uint32_t tipo, const std::string& dados = {}) {
    return sete(tipo) + sete(static_cast<std::uint32_t>(dados.size())) + dados;
}

std::string textoLargo(const std::string& ascii) {
    std::string s = u32(static_cast<std::uint32_t>(ascii.size()));
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

std::string linha(std::uint32_t linha0) { return registro(0, u32(linha0) + std::string(13, '\0')); }

std::string celulaRk(std::uint32_t coluna0, std::int32_t inteiro) {
    return registro(2, u32(coluna0) + u32(0) + u32((static_cast<std::uint32_t>(inteiro) << 2) | 2));
}

fs::path montarXlsb(const teste::PastaTemporaria& tmp, const std::string& dados,
                    const std::vector<std::string>& textos = {}, const std::string& nome = "teste.xlsb") {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pacote = "http://schemas.openxmlformats.org/package/2006/relationships";
    std::string rels = "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.bin\"/>";
    teste::Partes partes = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + pacote + "\"><Relationship Id=\"r\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
        {"xl/workbook.bin", registro(131) + registro(143) +
                                registro(156, u32(0) + u32(1) + textoLargo("rId1") + textoLargo("Pesquisa")) +
                                registro(144) + registro(132)},
        {"xl/worksheets/sheet1.bin", registro(129) + registro(145) + dados + registro(146) + registro(130)},
    };
    if (!textos.empty()) {
        std::string sst = registro(159, u32(0) + u32(0));
        for (const auto& t : textos) sst += registro(19, std::string(1, '\0') + textoLargo(t));
        partes.emplace_back("xl/sharedStrings.bin", sst + registro(160));
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.bin\"/>";
    }
    partes.emplace_back("xl/_rels/workbook.bin.rels", "<Relationships xmlns=\"" + pacote + "\">" + rels + "</Relationships>");
    const fs::path caminho = tmp / nome;
    teste::gravarZip(caminho, partes);
    return caminho;
}

TEST(PastaXlsb, PacoteMontadoNaHoraLeLinhasComLacunas) {
    teste::PastaTemporaria tmp;
    auto pasta = abrirPastaTrabalho(montarXlsb(
        tmp, linha(0) + celulaRk(0, 7) + registro(7, u32(2) + u32(0) + u32(0)) + linha(4) + linha(9) + celulaRk(1, -3),
        {"item_8"}));
    EXPECT_EQ(pasta->texto(1, 1), "7");
    EXPECT_EQ(pasta->texto(1, 3), "item_8");
    EXPECT_EQ(pasta->texto(5, 1), "");   // linha sem células
    EXPECT_EQ(pasta->texto(10, 2), "-3");
    EXPECT_EQ(pasta->texto(11, 1), "");
}

// Cada defeito dá a mensagem que nomeia o arquivo, a planilha ou a parte e o que está errado;
// os de uma célula só aparecem quando ela é pedida, como no .xlsx.
TEST(PastaXlsb, RegistrosQuebradosDaoUmErroClaro) {
    struct Caso {
        const char* nome;
        std::string dados;
        std::vector<std::string> textos;
        const char* trecho;
    };
    const Caso casos[] = {
        {"registro cortado no fim", linha(0) + celulaRk(0, 1) + std::string("\x02\x0c\x00\x00", 4), {},
         "a parte termina no meio de um registro"},
        {"tamanho além do limite", linha(0) + std::string("\x02\xff\xff\xff\x7f", 5), {}, "passa do limite"},
        {"tamanho com bytes demais", linha(0) + std::string("\x02\xff\xff\xff\xff\x01", 6), {}, "mal escrito"},
        {"célula antes de uma linha", celulaRk(0, 1), {}, "antes do primeiro cabeçalho de linha"},
        {"linha que volta atrás", linha(3) + celulaRk(0, 1) + linha(1) + celulaRk(0, 2), {},
         "a linha 2 vem depois da linha 4"},
        {"linha repetida", linha(3) + celulaRk(0, 1) + linha(3) + celulaRk(1, 2), {}, "a linha 4 aparece duas vezes"},
        {"célula repetida", linha(0) + celulaRk(1, 1) + celulaRk(1, 2), {}, "a célula B1 aparece duas vezes"},
        {"coluna além de XFD", linha(0) + celulaRk(16384, 1), {}, "a linha passa da coluna XFD"},
        {"linha além do limite", linha(1048576) + celulaRk(0, 1), {}, "passa da linha 1048576"},
        {"texto além da tabela", linha(0) + registro(7, u32(0) + u32(0) + u32(5)), {"um"},
         "célula A1: o índice de texto compartilhado 5 passa da tabela (1 textos)"},
        {"sem tabela de textos", linha(0) + registro(7, u32(0) + u32(0) + u32(0)), {},
         "mas a pasta não tem a tabela de textos compartilhados"},
        {"valor cortado", linha(0) + registro(5, u32(0) + u32(0) + "abc"), {}, "célula A1: o registro da célula está incompleto"},
        {"texto maior que o registro", linha(0) + registro(6, u32(0) + u32(0) + u32(1000) + "ab"), {},
         "célula A1: o registro da célula está incompleto"},
    };
    teste::PastaTemporaria tmp;
    for (const auto& c : casos) {
        const fs::path caminho = montarXlsb(tmp, c.dados, c.textos);
        const std::string m = teste::mensagemDe([&] {
            auto pasta = abrirPastaTrabalho(caminho);
            for (int l = 1; l <= 6; ++l)
                for (int k = 1; k <= 3; ++k) pasta->texto(l, k);
        });
        EXPECT_THAT(m, HasSubstr(c.trecho)) << c.nome;
        EXPECT_THAT(m, HasSubstr(caminho.string())) << c.nome;
    }
}

// Bytes trocados e cortes em cada parte do pacote (regravado, para o zip continuar legível):
// ou lê, ou recusa com orbe::Erro; nunca cai (os testes também rodam com AddressSanitizer).
TEST(PastaXlsb, PartesDanificadasNuncaDerrubamALeitura) {
    teste::PastaTemporaria tmp;
    teste::Partes originais;
    {
        ArquivoZip zip(fs::path(ORBE_FIXTURES) / "xlsb_valores_especiais.xlsb");
        for (const auto& nome : zip.nomes()) originais.emplace_back(nome, zip.lerParte(nome));
    }
    int lidas = 0, recusadas = 0;
    for (std::size_t i = 0; i < originais.size(); ++i) {
        if (!originais[i].first.ends_with(".bin")) continue;
        const std::string bytes = originais[i].second;
        for (std::size_t p = 0; p < bytes.size(); p += 4) {
            for (int forma = 0; forma < 2; ++forma) {
                teste::Partes partes = originais;
                partes[i].second = forma == 0 ? bytes.substr(0, p) : bytes;
                if (forma == 1) partes[i].second[p] = static_cast<char>(~partes[i].second[p]);
                teste::gravarZip(tmp / "danificada.xlsb", partes);
                try {
                    auto pasta = abrirPastaTrabalho(tmp / "danificada.xlsb");
                    for (int l = 1; l <= 5; ++l)
                        for (int k = 1; k <= 8; ++k) pasta->texto(l, k);
                    for (int s = 1; s <= pasta->quantidadePlanilhas(); ++s) pasta->salvarCsv(s, tmp / "copia.csv");
                    ++lidas;
                } catch (const Erro&) {
                    ++recusadas;
                }
            }
        }
    }
    EXPECT_GT(lidas, 0);
    EXPECT_GT(recusadas, 0);
}

}  // namespace
}  // namespace orbe::planilha
