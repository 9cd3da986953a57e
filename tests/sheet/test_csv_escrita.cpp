// O escritor de CSV: bytes exatos, retângulo de linhas e colunas, e nada pela metade.

#include <gtest/gtest.h>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/nomes_arquivos.h"
#include "sheet/comum/csv_escrita.h"
#include "test_produtores_apoio.h"

namespace orbe::planilha {
namespace {

using ::testing::AllOf;
using ::testing::Gt;
using ::testing::HasSubstr;
using ::testing::SizeIs;


namespace fs = std::filesystem;

struct Celula {
    int linha, coluna;
    std::string textoUtf8;
};

std::string csvDe(const std::vector<Celula>& celulas) {
    teste::PastaTemporaria tmp;
    EscritorCsv escritor(tmp / "saida.csv");
    for (const auto& c : celulas) escritor.celula(c.linha, c.coluna, win1252DeUtf8(c.textoUtf8));
    escritor.concluir();
    return teste::lerBytes(tmp / "saida.csv");
}

struct CasoCsv {
    const char* nome;
    std::vector<Celula> celulas;
    std::string esperadoUtf8;
};

void PrintTo(const CasoCsv& c, std::ostream* saida) {
    *saida << c.nome;
}

class CopiaCsv : public ::testing::TestWithParam<CasoCsv> {};

TEST_P(CopiaCsv, BytesExatos) {
    EXPECT_EQ(csvDe(GetParam().celulas), win1252DeUtf8(GetParam().esperadoUtf8));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CopiaCsv,
    ::testing::Values(
        CasoCsv{"aspas_virgulas_quebras",
                {{1, 1, "nome"}, {1, 2, "obs"}, {2, 1, "Maria \"Mara\""}, {2, 2, "a, b"}, {3, 1, "linha\r\nnova"},
                 {3, 2, "só LF\naqui"}, {4, 1, "só CR\r"}, {4, 2, "João D'Ávila"}},
                "nome,obs\r\n\"Maria \"\"Mara\"\"\",\"a, b\"\r\n\"linha\r\nnova\",\"só LF\naqui\"\r\n"
                "\"só CR\r\",João D'Ávila\r\n"},
        CasoCsv{"linha_vazia_no_meio_e_colunas_completadas",
                {{1, 1, "a"}, {1, 3, "c"}, {3, 2, "b"}, {4, 1, "x"}},
                "a,,c\r\n,,\r\n,b,\r\nx,,\r\n"},
        CasoCsv{"textos_vazios_nao_estendem", {{1, 1, "a"}, {1, 5, ""}, {2, 1, ""}, {3, 9, ""}}, "a\r\n"},
        CasoCsv{"comeca_depois_da_coluna_a", {{2, 3, "z"}}, ",,\r\n,,z\r\n"},
        CasoCsv{"linha_mais_larga_depois_completa_as_de_antes",
                {{1, 1, "a"}, {3, 2, "b,c"}, {4, 4, "d"}, {5, 1, "e"}},
                "a,,,\r\n,,,\r\n,\"b,c\",,\r\n,,,d\r\ne,,,\r\n"},
        CasoCsv{"brancos_sao_mantidos", {{1, 1, " 3 "}, {1, 2, "\t"}}, " 3 ,\t\r\n"},
        CasoCsv{"sem_valor_arquivo_vazio", {{1, 1, ""}, {5, 5, ""}}, ""},
        CasoCsv{"nenhuma_celula", {}, ""}));

TEST(EscritorCsv, SubstituiODestinoENaoDeixaTemporarios) {
    teste::PastaTemporaria tmp;
    fs::path destino = tmp / "copia.csv";
    teste::escreverBytes(destino, "antigo, bem mais longo que o novo\r\n");
    {
        EscritorCsv escritor(destino);
        escritor.celula(1, 1, "novo");
        escritor.concluir();
    }
    EXPECT_EQ(teste::lerBytes(destino), "novo\r\n");
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);
}

// Os temporários (o das linhas e o da remontagem) têm o nome que a limpeza reconhece.
TEST(EscritorCsv, TemporariosComONomeDoPrograma) {
    teste::PastaTemporaria tmp;
    fs::path destino = tmp / "copia.csv";
    EscritorCsv escritor(destino);
    escritor.celula(1, 1, "a");
    escritor.celula(2, 3, "mais larga");  // a linha 1 precisa ser remontada
    escritor.celula(3, 1, "b");
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(tmp.caminho())) nomes.push_back(e.path().filename().string());
    ASSERT_EQ(nomes.size(), 1u);
    EXPECT_TRUE(nomes::ehTemporario(nomes[0])) << nomes[0];
    escritor.concluir();
    EXPECT_EQ(teste::lerBytes(destino), "a,,\r\n,,mais larga\r\nb,,\r\n");
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);
}

TEST(EscritorCsv, SemConcluirODestinoFicaIntacto) {
    teste::PastaTemporaria tmp;
    fs::path destino = tmp / "copia.csv";
    teste::escreverBytes(destino, "anterior\r\n");
    {
        EscritorCsv escritor(destino);
        escritor.celula(1, 1, "pela metade");
    }
    EXPECT_EQ(teste::lerBytes(destino), "anterior\r\n");
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);
}

// Um valor isolado em XFD1048576 faria 17 GB de vírgulas: recusado antes de gravar, com a
// célula no texto; um CSV grande de verdade (poucos vazios) não é tocado por essa regra.
TEST(EscritorCsv, CopiaQuaseSoDeCamposVaziosERecusadaSemGravar) {
    teste::PastaTemporaria tmp;
    fs::path destino = tmp / "copia.csv";
    teste::escreverBytes(destino, "anterior\r\n");
    {
        EscritorCsv escritor(destino);
        escritor.celula(1, 1, "aeroporto");
        escritor.celula(2, 1, "SBGR");
        escritor.celula(kMaiorLinha, kMaiorColuna, "x");
        EXPECT_THROW_MSG(escritor.concluir(),
                         AllOf(HasSubstr(destino.string()), HasSubstr("campos vazios"), HasSubstr("XFD1048576")));
    }
    EXPECT_EQ(teste::lerBytes(destino), "anterior\r\n");
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);

    // Uma linha cheia não tem campo vazio nenhum: passa.
    EscritorCsv cheio(tmp / "cheio.csv");
    for (int c = 1; c <= 200; ++c) cheio.celula(1, c, "v");
    cheio.concluir();
    EXPECT_EQ(fs::file_size(tmp / "cheio.csv"), 200u * 2 - 1 + 2);
}

// Uma linha larga seguida de muitas estreitas: o temporário deixa de completá-las (não cresce
// com as vírgulas) e o arquivo final sai completo mesmo assim.
TEST(EscritorCsv, LinhasEstreitasDepoisDeUmaLargaSaemCompletas) {
    teste::PastaTemporaria tmp;
    const fs::path destino = tmp / "copia.csv";
    constexpr int kColunas = 2000, kLinhas = 3000;
    EscritorCsv escritor(destino);
    escritor.celula(1, kColunas, "x");
    for (int l = 2; l <= kLinhas; ++l) escritor.celula(l, 1, "a");
    std::uintmax_t temporario = 0;
    for (const auto& e : fs::directory_iterator(tmp.caminho())) temporario += e.file_size();
    EXPECT_LT(temporario, 3u << 20) << "sem o corte seriam " << kLinhas * kColunas << " bytes de vírgulas";
    escritor.concluir();

    std::string esperado = std::string(kColunas - 1, ',') + "x\r\n";
    for (int l = 2; l <= kLinhas; ++l) esperado += "a" + std::string(kColunas - 1, ',') + "\r\n";
    EXPECT_EQ(teste::lerBytes(destino), esperado);
    EXPECT_EQ(teste::quantidadeArquivos(tmp.caminho()), 1);
}

TEST(EscritorCsv, ForaDeOrdemEErroDeUso) {
    teste::PastaTemporaria tmp;
    EscritorCsv escritor(tmp / "c.csv");
    escritor.celula(2, 2, "b");
    const std::string prefixo = "Não foi possível gravar o arquivo \"" + (tmp / "c.csv").string() + "\": ";
    EXPECT_THROW_MSG(escritor.celula(2, 2, "de novo"), prefixo + "células fora de ordem.");
    EXPECT_THROW_MSG(escritor.celula(2, 1, "antes"), prefixo + "células fora de ordem.");
    EXPECT_THROW_MSG(escritor.celula(1, 5, "linha anterior"), prefixo + "células fora de ordem.");
    EXPECT_THROW_MSG(escritor.celula(3, 0, "coluna zero"), prefixo + "célula fora da planilha.");
    escritor.celula(3, 1, "c");
    escritor.concluir();
    EXPECT_EQ(teste::lerBytes(tmp / "c.csv"), ",\r\n,b\r\nc,\r\n");
    EXPECT_THROW_MSG(escritor.concluir(), prefixo + "a cópia já foi concluída.");
}

TEST(EscritorCsv, DestinoImpossivelNomeiaOArquivoEOMotivo) {
    teste::PastaTemporaria tmp;
    fs::path semPasta = tmp / "nao_existe" / "c.csv";
    fs::path ehPasta = tmp / "pasta.csv";
    fs::create_directory(ehPasta);
    fs::path emUso = tmp / "aberto.csv";
    teste::escreverBytes(emUso, "de outro programa\r\n");
    teste::escreverBytes(tmp / ".~lock.aberto.csv#", "outro usuário\n");
    for (const auto& destino : {semPasta, ehPasta, emUso}) {
        auto gravar = [&] {
            EscritorCsv escritor(destino);
            escritor.celula(1, 1, "x");
            escritor.concluir();
        };
        // Além do nome, um motivo.
        EXPECT_THROW_MSG(gravar(), AllOf(HasSubstr(destino.string()), SizeIs(Gt(destino.string().size() + 30))));
    }
    EXPECT_EQ(teste::lerBytes(emUso), "de outro programa\r\n");
}

}  // namespace
}  // namespace orbe::planilha
