#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using namespace orbe;
using Linhas = std::vector<std::string>;

TEST(DecodificarLinhas, FinsDeLinhaEUltimaLinha) {
    const struct {
        const char* nome;
        std::string bytes;
        Linhas esperado;
    } casos[] = {
        {"vazio", "", {}},
        {"só CR LF", "\r\n", {""}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"última sem fim", "a\r\nb", {"a", "b"}},
        {"uma linha sem fim", "SBXX", {"SBXX"}},
        {"misturados", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"LF CR são dois fins", "a\n\rb", {"a", "", "b"}},
        {"linhas vazias no meio", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"bytes altos ficam", "a\xE7\xE3o\x80\r\n", {"a\xE7\xE3o\x80"}},
        {"nulo no meio", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ArquivoTexto t = decodificarLinhas(c.bytes);
        EXPECT_EQ(t.linhas, c.esperado);
        EXPECT_EQ(t.codificacao, Codificacao::Win1252);
    }
}

TEST(DecodificarLinhas, MarcasDeOrdemDeBytes) {
    const struct {
        const char* nome;
        std::string bytes;
        Codificacao codificacao;
        Linhas esperado;
    } casos[] = {
        {"UTF-8", "\xEF\xBB\xBF" "a\xC3\xA7\xC3\xA3o\r\n\xE2\x82\xAC", Codificacao::Utf8ComMarca,
         {"a\xE7\xE3o", "\x80"}},
        {"UTF-8 só a marca", "\xEF\xBB\xBF", Codificacao::Utf8ComMarca, {}},
        {"UTF-8 fora da página", "\xEF\xBB\xBF\xE6\x97\xA5x\n", Codificacao::Utf8ComMarca, {"?x"}},
        {"UTF-16 LE", std::string("\xFF\xFE" "a\0\xE7\0\r\0\n\0\xAC\x20", 12), Codificacao::Utf16LE,
         {"a\xE7", "\x80"}},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\xE7\0\n\x20\xAC", 10), Codificacao::Utf16BE,
         {"a\xE7", "\x80"}},
        {"UTF-16 LE com par", std::string("\xFF\xFE\x3D\xD8\x00\xDE\r\0", 8), Codificacao::Utf16LE,
         {"?"}},
        {"UTF-16 LE com byte solto", std::string("\xFF\xFE" "a\0b", 5), Codificacao::Utf16LE,
         {"a?"}},
        {"UTF-8 incompleto não é marca", "\xEF\xBB" "a", Codificacao::Win1252, {"\xEF\xBB" "a"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ArquivoTexto t = decodificarLinhas(c.bytes);
        EXPECT_EQ(t.codificacao, c.codificacao);
        EXPECT_EQ(t.linhas, c.esperado);
    }
}

TEST(CodificarLinhas, CrLfDepoisDeCadaLinhaNaCodificacaoPedida) {
    const Linhas linhas = {"a\xE7", "", "\x80"};
    EXPECT_EQ(codificarLinhas(linhas), "a\xE7\r\n\r\n\x80\r\n");
    EXPECT_EQ(codificarLinhas({}), "");
    EXPECT_EQ(codificarLinhas(linhas, Codificacao::Utf8ComMarca),
              "\xEF\xBB\xBF" "a\xC3\xA7\r\n\r\n\xE2\x82\xAC\r\n");
    EXPECT_EQ(codificarLinhas({"a\xE7"}, Codificacao::Utf16LE), std::string("\xFF\xFE" "a\0\xE7\0\r\0\n\0", 10));
    EXPECT_EQ(codificarLinhas({"\x80"}, Codificacao::Utf16BE), std::string("\xFE\xFF\x20\xAC\0\r\0\n", 8));
    for (auto cod : {Codificacao::Win1252, Codificacao::Utf8ComMarca, Codificacao::Utf16LE, Codificacao::Utf16BE}) {
        SCOPED_TRACE(static_cast<int>(cod));
        const ArquivoTexto volta = decodificarLinhas(codificarLinhas(linhas, cod));
        EXPECT_EQ(volta.linhas, linhas);
        EXPECT_EQ(volta.codificacao, cod);
    }
}

TEST(ArquivoTexto, GravaELeDeVolta) {
    teste::PastaTemporaria pasta;
    const auto caminho = pasta / "SBXX202003.vrt";
    gravarArquivoTexto(caminho, {"linha 1", "Cabe\xE7" "alho"});
    EXPECT_EQ(lerArquivoInteiro(caminho), "linha 1\r\nCabe\xE7" "alho\r\n");
    const ArquivoTexto lido = lerArquivoTexto(caminho);
    EXPECT_EQ(lido.linhas, (Linhas{"linha 1", "Cabe\xE7" "alho"}));

    // Substitui o arquivo inteiro e não deixa temporários na pasta.
    gravarArquivoTexto(caminho, {"outra"}, Codificacao::Utf16BE);
    EXPECT_EQ(lerArquivoTexto(caminho).linhas, Linhas{"outra"});
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pasta.caminho())) ++arquivos;
    EXPECT_EQ(arquivos, 1);
}

TEST(ArquivoTexto, LeituraQueFalhaNomeiaOArquivoEOMotivo) {
    teste::PastaTemporaria pasta;
    const auto ausente = pasta / "vrt4.dll";
    EXPECT_THROW_MSG(lerArquivoTexto(ausente), AllOf(HasSubstr(ausente.string()), HasSubstr("não encontrado")));
    EXPECT_THROW_MSG(lerArquivoInteiro(pasta.caminho()),
                     AllOf(HasSubstr(pasta.caminho().string()), HasSubstr("o caminho é uma pasta")));
}

TEST(GravarArquivoAtomico, FalhaDeixaOArquivoAnteriorIntactoESemTemporario) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "relatorio.html";
    teste::escreverBytes(destino, "anterior");

    // O destino é uma pasta não vazia: o rename falha depois do temporário gravado.
    const auto pastaOcupada = pasta / "ocupada";
    std::filesystem::create_directory(pastaOcupada);
    teste::escreverBytes(pastaOcupada / "dentro", "x");
    EXPECT_THROW_MSG(gravarArquivoAtomico(pastaOcupada, "novo"),
                     AllOf(HasSubstr(pastaOcupada.string()), HasSubstr("o caminho é uma pasta")));

    // Pai que é um arquivo comum: nem o temporário pode ser criado.
    const auto impossivel = destino / "filho.txt";
    EXPECT_THROW_MSG(gravarArquivoAtomico(impossivel, "novo"),
                     AllOf(HasSubstr(sistema::utf8DoCaminho(impossivel)), HasSubstr("não é uma pasta")));

    EXPECT_EQ(lerArquivoInteiro(destino), "anterior");
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) nomes.push_back(sistema::utf8DoCaminho(e.path().filename()));
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"ocupada", "relatorio.html"}));
    EXPECT_TRUE(std::filesystem::exists(pastaOcupada / "dentro"));
}

TEST(GravarArquivoAtomico, AosPoucosJuntaAsPartesNaOrdem) {
    struct Caso {
        const char* nome;
        std::vector<std::string> partes;
    };
    const Caso casos[] = {
        {"nenhuma parte", {}},
        {"partes vazias no meio", {"a", "", "b\r\n", ""}},
        {"partes grandes", {std::string(100000, 'x'), std::string(70000, '\0'), "fim"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria pasta;
        const auto destino = pasta / "pagina.html";
        teste::escreverBytes(destino, "anterior");
        gravarArquivoAtomico(destino, [&](const sistema::EscreverParte& escrever) {
            for (const std::string& p : caso.partes) escrever(p);
        });
        std::string esperado;
        for (const std::string& p : caso.partes) esperado += p;
        EXPECT_EQ(lerArquivoInteiro(destino), esperado);
    }
}

TEST(GravarArquivoAtomico, AosPoucosComExcecaoDeixaOAnteriorESemTemporario) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "pagina.html";
    teste::escreverBytes(destino, "anterior");
    EXPECT_THROW(gravarArquivoAtomico(destino,
                                      [](const sistema::EscreverParte& escrever) {
                                          escrever("metade");
                                          throw std::runtime_error("sem memória");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(lerArquivoInteiro(destino), "anterior");
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) nomes.push_back(sistema::utf8DoCaminho(e.path().filename()));
    EXPECT_EQ(nomes, std::vector<std::string>{"pagina.html"});
}

// Bits de permissão do POSIX: o Windows não tem o que conservar.
#ifndef _WIN32
TEST(GravarArquivoAtomico, ConservaAsPermissoesDoDestino) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "vrt.dll";
    teste::escreverBytes(destino, "SBXX\r\n");
    using std::filesystem::perms;
    std::filesystem::permissions(destino, perms::owner_read | perms::owner_write | perms::group_read);
    gravarArquivoAtomico(destino, "SBYY\r\n");
    EXPECT_EQ(lerArquivoInteiro(destino), "SBYY\r\n");
    EXPECT_EQ(std::filesystem::status(destino).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
}
#endif

TEST(GravarArquivoAtomico, ConteudoVazioEBinario) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "orbe.jpg";
    std::string binario;
    for (int i = 0; i < 256; ++i) binario += static_cast<char>(i);
    gravarArquivoAtomico(destino, binario);
    EXPECT_EQ(lerArquivoInteiro(destino), binario);
    gravarArquivoAtomico(destino, "");
    EXPECT_EQ(lerArquivoInteiro(destino), "");
    EXPECT_TRUE(decodificarLinhas(lerArquivoInteiro(destino)).linhas.empty());
}

// Linha a linha, aos pedaços de 64 KiB: as mesmas linhas da leitura inteira, com fins de
// linha e linhas partidos entre dois pedaços, linhas maiores que um pedaço e arquivos com marca.
TEST(ParaCadaLinha, MesmasLinhasDaLeituraInteira) {
    teste::PastaTemporaria pasta;
    constexpr std::size_t kPedaco = 64 * 1024;
    auto cruzando = [&](std::string_view fimNoLimite) {
        std::string s(kPedaco - 1, 'a');
        s += fimNoLimite;
        return s + "depois\r\nfim";
    };
    std::string sorteado;
    std::uint32_t x = 7;
    const char* fins[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    while (sorteado.size() < 3 * kPedaco) {
        x = x * 1103515245u + 12345u;
        sorteado += std::string((x >> 16) % 90, static_cast<char>('A' + (x >> 8) % 26));
        sorteado += fins[(x >> 4) % 5];
    }
    const struct {
        const char* nome;
        std::string bytes;
    } casos[] = {
        {"CR LF partido entre pedaços", cruzando("\r\n")},
        {"CR no fim de um pedaço", cruzando("\rX")},
        {"LF no começo de um pedaço", std::string(kPedaco, 'b') + "\nresto"},
        {"linha maior que um pedaço", std::string(3 * kPedaco + 17, 'c') + "\r\nd\r\n"},
        {"fins sorteados", sorteado},
        {"arquivo vazio", ""},
        {"termina em CR", "a\r"},
        {"marca UTF-8", "\xEF\xBB\xBF" "a\xC3\xA7\r\n" + std::string(kPedaco, 'e') + "\r\nz"},
        {"marca UTF-16 LE", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto arquivo = pasta / "vrt4.dll";
        teste::escreverBytes(arquivo, c.bytes);
        Linhas lidas;
        const Codificacao codificacao = paraCadaLinha(arquivo, [&](std::string_view l) { lidas.emplace_back(l); });
        const ArquivoTexto inteiro = lerArquivoTexto(arquivo);
        EXPECT_EQ(lidas, inteiro.linhas);
        EXPECT_EQ(codificacao, inteiro.codificacao);
    }
    EXPECT_THROW_MSG(paraCadaLinha(pasta / "ausente.vrt", [](std::string_view) {}),
                     AllOf(HasSubstr((pasta / "ausente.vrt").string()), HasSubstr("não encontrado")));
    EXPECT_THROW_MSG(paraCadaLinha(pasta.caminho(), [](std::string_view) {}),
                     AllOf(HasSubstr(pasta.caminho().string()), HasSubstr("o caminho é uma pasta")));
}

// O limite de tamanho conta os bytes do arquivo: até ele a leitura vale, um byte além é recusado
// com o nome do arquivo e o limite, na leitura inteira e na aos pedaços.
TEST(ParaCadaLinha, LimiteDeTamanhoNomeiaOArquivoEOLimite) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "vrt1.dll";
    teste::escreverBytes(arquivo, "GLO Gol\r\n");  // 9 bytes
    Linhas lidas;
    paraCadaLinha(arquivo, [&](std::string_view l) { lidas.emplace_back(l); }, 9);
    EXPECT_EQ(lidas, Linhas{"GLO Gol"});
    EXPECT_EQ(lerArquivoTexto(arquivo, 9).linhas, Linhas{"GLO Gol"});
    const std::string esperado = "Não foi possível ler o arquivo \"" + arquivo.string() +
                                 "\": passa de 8 bytes, o maior tamanho aceito para este arquivo.";
    try {
        paraCadaLinha(arquivo, [](std::string_view) {}, 8);
        FAIL() << "aceitou";
    } catch (const Erro& e) {
        EXPECT_EQ(std::string(e.what()), esperado);
    }
    try {
        lerArquivoTexto(arquivo, 8);
        FAIL() << "aceitou";
    } catch (const Erro& e) {
        EXPECT_EQ(std::string(e.what()), esperado);
    }
    teste::escreverBytes(arquivo, std::string((16u << 20) + 1, 'x'));
    try {
        lerArquivoTexto(arquivo, kLimiteLista);
        FAIL() << "aceitou";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("passa de 16 MiB"), std::string::npos) << e.what();
    }
}

// O tamanho visto ao abrir não basta: uma lista que outro programa aumenta durante a leitura
// para no limite, com o mesmo erro.
TEST(ParaCadaLinha, ArquivoQueCresceDuranteALeituraParaNoLimite) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "vrt1.dll";
    std::string linhas;
    while (linhas.size() < 70000) linhas += "GLO Gol\r\n";  // mais de um pedaço de leitura
    teste::escreverBytes(arquivo, linhas);
    bool aumentou = false;
    const auto aumentar = [&](std::string_view) {
        if (std::exchange(aumentou, true)) return;
        std::ofstream(arquivo, std::ios::binary | std::ios::app) << linhas;
    };
    EXPECT_THROW_MSG(paraCadaLinha(arquivo, aumentar, 100000), HasSubstr("passa de 100"));
    EXPECT_TRUE(aumentou);
}

}  // namespace
