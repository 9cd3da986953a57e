// Linhas separadas nos bytes crus e decodificadas uma a uma dão as mesmas linhas que a leitura
// inteira (decodificar tudo e separar): aos pedaços (paraCadaLinha) e em qualquer ordem pelo
// índice (LinhasIndexadas), em windows-1252, UTF-8 e UTF-16 das duas ordens, com fins de linha,
// unidades e caracteres partidos entre pedaços e sequências inválidas junto de um fim de linha.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/linhas_texto.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"

namespace orbe {
namespace {

using Linhas = std::vector<std::string>;

// Bytes sorteados de um alfabeto que tem fins de linha, bytes nulos, começos de caractere
// UTF-8 e de par substituto UTF-16, e a marca pedida no começo.
std::string sorteados(std::uint32_t semente, std::string_view marca, std::size_t tamanho) {
    static const char kAlfabeto[] = {'a', 'Z', ';', '\r', '\n', '\0', '\xC3', '\xA7', '\xE2', '\x82', '\xAC',
                                     '\xD8', '\xDC', '\xFF', '\xFE', '\x85', ' '};
    std::string s(marca);
    std::uint32_t x = semente;
    while (s.size() < tamanho) {
        x = x * 1103515245u + 12345u;
        const std::uint32_t r = x >> 8;
        // Corridas de um só byte comum fazem linhas longas, que cruzam pedaços e trechos.
        if (r % 17 == 0) s.append(r % 3000, 'x');
        else s += kAlfabeto[r % sizeof kAlfabeto];
    }
    return s;
}

struct CasoBytes {
    std::string nome;
    std::string bytes;
};

std::vector<CasoBytes> casos() {
    constexpr std::size_t kPedaco = 64 * 1024;
    std::vector<CasoBytes> c = {
        {"vazio", ""},
        {"só a marca UTF-8", "\xEF\xBB\xBF"},
        {"marca UTF-8 pela metade", "\xEF\xBB"},
        {"só CR LF", "\r\n"},
        {"termina em CR", "a\r"},
        {"UTF-8 cortado antes do CR", "\xEF\xBB\xBF" "a\xC3\rb\xE2\x82\nc\xC3"},
        {"UTF-16 LE com byte solto no fim", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0X", 13)},
        {"UTF-16 BE com par partido pelo CR", std::string("\xFE\xFF\xD8\x3D\0\r\xDE\x00\0\n\0z", 13)},
        {"UTF-16 LE: CR LF partido no limite do pedaço",
         std::string("\xFF\xFE", 2) + std::string(kPedaco - 3, 'a') + std::string("\r\0\n\0b\0", 6)},
        {"UTF-16 LE: unidade partida no limite do pedaço",
         std::string("\xFF\xFE", 2) + std::string(kPedaco - 1, 'a') + std::string("\0\r\0c\0", 5)},
    };
    const char* marcas[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (std::uint32_t semente = 1; semente <= 8; ++semente) {
        const std::string marca = marcas[semente % 4];
        c.push_back({"sorteado " + std::to_string(semente), sorteados(semente, marca, 3 * kPedaco + semente * 97)});
    }
    return c;
}

TEST(LinhasTexto, AosPedacosEPeloIndiceAsMesmasLinhasDaLeituraInteira) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "linhas.txt";
    for (const CasoBytes& caso : casos()) {
        SCOPED_TRACE(caso.nome);
        teste::escreverBytes(arquivo, caso.bytes);
        const ArquivoTexto inteiro = lerArquivoTexto(arquivo);

        Linhas aosPedacos;
        EXPECT_EQ(paraCadaLinha(arquivo, [&](std::string_view l) { aosPedacos.emplace_back(l); }), inteiro.codificacao);
        EXPECT_EQ(aosPedacos, inteiro.linhas);

        Linhas naPassada;
        const LinhasIndexadas indice(arquivo, [&](std::string_view l) { naPassada.emplace_back(l); });
        EXPECT_EQ(naPassada, inteiro.linhas);
        ASSERT_EQ(indice.quantidade(), inteiro.linhas.size());
        EXPECT_EQ(indice.codificacao(), inteiro.codificacao);

        // Em ordem, de trás para a frente e saltando: cada linha igual à da leitura inteira.
        LinhasIndexadas::Leitura leitura;
        std::string linha;
        const std::size_t n = inteiro.linhas.size();
        for (std::size_t i = 0; i < n; ++i) {
            indice.linha(i, leitura, linha);
            ASSERT_EQ(linha, inteiro.linhas[i]) << "em ordem, linha " << i;
        }
        for (std::size_t i = n; i-- > 0;) {
            indice.linha(i, leitura, linha);
            ASSERT_EQ(linha, inteiro.linhas[i]) << "de trás para a frente, linha " << i;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (k * 7919) % n;
            indice.linha(i, leitura, linha);
            ASSERT_EQ(linha, inteiro.linhas[i]) << "saltando, linha " << i;
        }
        indice.linha(n, leitura, linha);
        EXPECT_EQ(linha, "");
    }
}

// O índice lê o arquivo pelo descritor que abriu: outro arquivo posto no lugar (como faz a
// gravação atômica) não muda as linhas; um arquivo que encolheu dá linhas vazias, sem falha.
TEST(LinhasTexto, IndiceSegueOArquivoQueAbriu) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "SBXX202003.vrt";
    teste::escreverBytes(arquivo, "um\r\ndois\r\ntrês\r\n");
    const LinhasIndexadas indice(arquivo, [](std::string_view) {});
    // O Windows troca o arquivo aberto pela renomeação com semântica POSIX (NTFS, Windows 10
    // 1709 em diante); o wine não a tem, e a troca é recusada.
    if (teste::sobWine()) GTEST_SKIP() << "o wine não troca um arquivo que outra alça tem aberto";
    gravarArquivoAtomico(arquivo, "outro\r\n");
    LinhasIndexadas::Leitura leitura;
    std::string linha;
    indice.linha(1, leitura, linha);
    EXPECT_EQ(linha, "dois");

    const auto encolhe = pasta / "encolhe.txt";
    teste::escreverBytes(encolhe, std::string(200000, 'a') + "\r\nb\r\n");
    const LinhasIndexadas outro(encolhe, [](std::string_view) {});
    std::filesystem::resize_file(encolhe, 10);
    LinhasIndexadas::Leitura nova;
    // Encolhido no lugar, as posições guardadas já não valem: nenhuma linha, nem o começo que sobrou.
    outro.linha(1, nova, linha);
    EXPECT_EQ(linha, "");
    outro.linha(0, nova, linha);
    EXPECT_EQ(linha, "");
    EXPECT_TRUE(outro.mudou());
    EXPECT_FALSE(indice.mudou());  // o trocado pela renomeação segue o mesmo

    EXPECT_THROW(LinhasIndexadas(pasta / "ausente.vrt", [](std::string_view) {}), Erro);
    EXPECT_THROW(LinhasIndexadas(pasta.caminho(), [](std::string_view) {}), Erro);
}

}  // namespace
}  // namespace orbe
