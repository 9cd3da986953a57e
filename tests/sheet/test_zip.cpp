// A camada zip: arquivos que não são zip, limites de segurança, nomes exatos. O zip diz só o
// motivo; a frase de arquivo ilegível vem de quem abre a pasta de trabalho.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <typeinfo>

#include "base/erro.h"
#include "base/texto_util.h"
#include "sheet/xlsx/xlsx_pasta.h"
#include "sheet/zip/zip_leitor.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

using ::testing::HasSubstr;

using teste::PastaTemporaria;
namespace fs = std::filesystem;

const std::string kIlegivel = "não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb, .xls ou .ods).";

// Zip escrito à mão com uma entrada deflate cujo cabeçalho declara `declarado` bytes
// descompactados (pode mentir): `tamanho` bytes de `padrao` repetido.
// `estragar` pode mexer nos bytes compactados e no CRC antes da gravação.
void gravarZipComprimido(const fs::path& destino, const std::string& nome, const std::string& padrao,
                         std::uint64_t tamanho, std::uint32_t declarado,
                         const std::function<void(std::string& comprimido, std::uint32_t& crc)>& estragar = {}) {
    std::string comprimido;
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_RLE), Z_OK);
    std::string bloco;
    while (bloco.size() < (1u << 20)) bloco += padrao;
    bloco.resize((1u << 20) / padrao.size() * padrao.size());
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::vector<unsigned char> saida(1 << 16);
    std::uint64_t restante = tamanho;
    for (;;) {
        std::size_t n = restante < bloco.size() ? static_cast<std::size_t>(restante) : bloco.size();
        restante -= n;
        crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(bloco.data()), static_cast<uInt>(n)));
        z.next_in = reinterpret_cast<Bytef*>(bloco.data());
        z.avail_in = static_cast<uInt>(n);
        int flush = restante == 0 ? Z_FINISH : Z_NO_FLUSH;
        int r;
        do {
            z.next_out = saida.data();
            z.avail_out = static_cast<uInt>(saida.size());
            r = deflate(&z, flush);
            comprimido.append(reinterpret_cast<char*>(saida.data()), saida.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
        if (restante == 0) break;
    }
    deflateEnd(&z);
    if (estragar) estragar(comprimido, crc);

    auto u16 = [](std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
    auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    auto cabecalho = [&](std::string& s, bool central) {
        u16(s, 20);                                    // versão necessária
        u16(s, 0);                                     // flags
        u16(s, 8);                                     // deflate
        u16(s, 0), u16(s, 0x21);                       // hora, data
        u32(s, crc);
        u32(s, static_cast<std::uint32_t>(comprimido.size()));
        u32(s, declarado);
        u16(s, static_cast<unsigned>(nome.size()));
        u16(s, 0);                                     // extra
        if (central) {
            u16(s, 0), u16(s, 0), u16(s, 0);           // comentário, disco, atributos internos
            u32(s, 0), u32(s, 0);                      // atributos externos, deslocamento local
        }
        s += nome;
    };
    std::string arquivo = "PK\x03\x04";
    cabecalho(arquivo, false);
    arquivo += comprimido;
    std::size_t inicioCentral = arquivo.size();
    std::string central = "PK\x01\x02";
    u16(central, 20);  // feito por
    cabecalho(central, true);
    arquivo += central;
    arquivo += "PK\x05\x06";
    u16(arquivo, 0), u16(arquivo, 0), u16(arquivo, 1), u16(arquivo, 1);
    u32(arquivo, static_cast<std::uint32_t>(central.size()));
    u32(arquivo, static_cast<std::uint32_t>(inicioCentral));
    u16(arquivo, 0);
    teste::escreverBytes(destino, arquivo);
}

using teste::mensagemDe;

// O motivo do ErroZip que `comando` lança: uma frase que não diz o que o pacote devia ser.
std::string motivoDe(const std::function<void()>& comando) {
    try {
        comando();
    } catch (const ErroZip& e) {
        const std::string motivo = e.what();
        EXPECT_EQ(motivo.find("não é uma pasta de trabalho"), std::string::npos) << motivo;
        return motivo;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "em vez de ErroZip: " << typeid(e).name() << ": " << e.what();
        return e.what();
    }
    ADD_FAILURE() << "nenhum ErroZip";
    return {};
}

std::uint64_t lerTudo(LeitorParte& p) {
    std::vector<char> buf(1 << 16);
    std::uint64_t total = 0;
    while (std::size_t n = p.ler(buf.data(), buf.size())) total += n;
    return total;
}

TEST(Zip, ArquivosQueNaoSaoZipDaoAMensagemDeArquivoIlegivel) {
    PastaTemporaria tmp;
    fs::path bom = tmp / "bom.xlsx";
    teste::gravarZip(bom, {{"a.xml", std::string(5000, 'a')}, {"b.xml", "<b/>"}});
    std::string inteiro = teste::lerBytes(bom);

    struct Caso {
        const char* nome;
        std::string conteudo;  // vazio com `pasta`: cria uma pasta
        bool pasta = false;
    };
    std::vector<Caso> casos = {
        {"vazio.xlsx", ""},
        {"texto.xlsx", "isto não é um zip\n"},
        {"ole2.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')},
        {"truncado_meio.xlsx", inteiro.substr(0, inteiro.size() / 2)},
        {"truncado_fim.xlsx", inteiro.substr(0, inteiro.size() - 10)},
        {"so_assinatura.xlsx", "PK\x03\x04"},
        {"pasta.xlsx", "", true},
    };
    for (const auto& c : casos) {
        fs::path p = tmp / c.nome;
        if (c.pasta) fs::create_directory(p);
        else teste::escreverBytes(p, c.conteudo);
        // O zip recusa com o motivo; a pasta .xlsx põe a frase de arquivo ilegível antes dele.
        const std::string motivo = motivoDe([&] { ArquivoZip z(p); });
        EXPECT_FALSE(motivo.empty()) << c.nome;
        EXPECT_EQ(mensagemDe([&] { abrirXlsx(p); }), "O arquivo " + p.string() + " " + kIlegivel + " " + motivo)
            << c.nome;
    }
    const fs::path ausente = tmp / "nao_existe.xlsx";
    EXPECT_EQ(motivoDe([&] { ArquivoZip z(ausente); }), "O arquivo não existe.");
    EXPECT_EQ(mensagemDe([&] { abrirXlsx(ausente); }),
              "O arquivo " + ausente.string() + " " + kIlegivel + " O arquivo não existe.");
}

// Os nomes valem sem diferença de maiúsculas ASCII e com "\\" por "/", como nos pacotes OPC.
TEST(Zip, NomesSemMaiusculasNemSeparadorELeiturasInteiraEAosPedacosConferem) {
    PastaTemporaria tmp;
    std::string grande;
    for (int i = 0; i < 200000; ++i) grande += std::to_string(i) + ",";
    teste::gravarZip(tmp / "a.zip", {{"xl/workbook.xml", "<w/>"}, {"xl/grande.xml", grande},
                                     {"xl\\worksheets\\Sheet1.xml", "<s/>"}, {"Ação/É.xml", "<a/>"}});
    ArquivoZip z(tmp / "a.zip");
    for (const char* nome : {"xl/workbook.xml", "xl/Workbook.xml", "XL/WORKBOOK.XML", "xl\\workbook.xml"})
        EXPECT_EQ(z.lerParte(nome), "<w/>") << nome;
    EXPECT_EQ(z.lerParte("xl/worksheets/sheet1.xml"), "<s/>");
    EXPECT_TRUE(z.contem("AçãO/É.XML"));  // só ASCII: É não é é
    EXPECT_FALSE(z.contem("ação/é.xml"));
    EXPECT_FALSE(z.contem("/xl/workbook.xml"));
    EXPECT_FALSE(z.contem("xl/workbook.xm"));
    EXPECT_THROW_MSG(z.lerParte("xl/Livro.xml"), HasSubstr("Falta a parte xl/Livro.xml."));
    EXPECT_EQ(z.lerParte("xl/grande.xml"), grande);

    LeitorParte p = z.abrirParte("xl/grande.xml");
    std::string aosPedacos;
    char buf[7];
    while (std::size_t n = p.ler(buf, sizeof buf)) aosPedacos.append(buf, n);
    EXPECT_EQ(aosPedacos, grande);
    EXPECT_EQ(p.ler(buf, sizeof buf), 0u);

    auto nomes = z.nomes();
    EXPECT_EQ(nomes, (std::vector<std::string>{"xl/workbook.xml", "xl/grande.xml", "xl\\worksheets\\Sheet1.xml",
                                               "Ação/É.xml"}));
    EXPECT_NE(mensagemDe([&] { z.lerParte("xl/grande.xml", 1000); }).find("passa de 1000 bytes"), std::string::npos);
}

TEST(Zip, EntradasDemaisSaoRecusadas) {
    PastaTemporaria tmp;
    teste::Partes partes;
    for (int i = 0; i < 10001; ++i) partes.emplace_back(concatenar({"p", std::to_string(i)}), "");
    teste::gravarZip(tmp / "muitas.xlsx", partes);
    std::string m = motivoDe([&] { ArquivoZip z(tmp / "muitas.xlsx"); });
    EXPECT_NE(m.find("10001 entradas"), std::string::npos) << m;

    partes.pop_back();
    teste::gravarZip(tmp / "no_limite.xlsx", partes);
    ArquivoZip z(tmp / "no_limite.xlsx");
    EXPECT_TRUE(z.contem("p9999"));
}

// Duas entradas com o mesmo nome: qual delas vale depende de quem lê, e a planilha que o
// programa de planilhas mostra pode não ser a validada. Recusado ao abrir, nomeando a parte.
TEST(Zip, EntradasComOMesmoNomeSaoRecusadas) {
    PastaTemporaria tmp;
    const fs::path caminho = tmp / "repetida.xlsx";
    // A libzip não grava nomes repetidos: a segunda entrada ganha o nome da primeira depois.
    teste::PacoteTeste pacote;
    pacote.folhas.push_back({"Pesquisa", teste::planilhaXml("<row r=\"1\"><c><v>1</v></c></row>")});
    teste::Partes partes = teste::partesDoPacote(pacote);
    partes.emplace_back("xl/worksheets/sheetX.xml", teste::planilhaXml("<row r=\"1\"><c><v>2</v></c></row>"));
    teste::gravarZip(caminho, partes);
    std::string bytes = teste::lerBytes(caminho);
    int trocados = 0;
    for (auto p = bytes.find("xl/worksheets/sheetX.xml"); p != std::string::npos;
         p = bytes.find("xl/worksheets/sheetX.xml", p), ++trocados)
        bytes.replace(p, 24, "xl/worksheets/sheet1.xml");
    ASSERT_EQ(trocados, 2) << "o nome no cabeçalho local e no diretório central";
    teste::escreverBytes(caminho, bytes);

    std::string m = motivoDe([&] { ArquivoZip z(caminho); });
    EXPECT_NE(m.find("duas partes com o nome xl/worksheets/sheet1.xml"), std::string::npos) << m;
}

// Nomes que só diferem em maiúsculas ou no separador também são a mesma parte para quem lê
// sem diferenciá-los: ambíguos, recusados nomeando os dois.
TEST(Zip, EntradasQueSoDiferemEmMaiusculasOuSeparadorSaoRecusadas) {
    PastaTemporaria tmp;
    const std::vector<std::pair<std::string, std::string>> pares = {
        {"xl/sharedStrings.xml", "xl/SharedStrings.xml"},
        {"xl/worksheets/sheet1.xml", "xl\\worksheets\\sheet1.xml"},
    };
    for (const auto& [a, b] : pares) {
        teste::gravarZip(tmp / "ambiguo.xlsx", {{"xl/workbook.xml", "<w/>"}, {a, "<a/>"}, {b, "<b/>"}});
        EXPECT_EQ(motivoDe([&] { ArquivoZip z(tmp / "ambiguo.xlsx"); }),
                  "O zip tem duas partes cujos nomes só diferem em maiúsculas ou no separador: " + a + " e " + b + ".");
    }
}

// Bomba: 257 MiB de zeros em ~260 KB, com o cabeçalho dizendo 1000 bytes.
TEST(Zip, ParteQueDescompactaAlemDoLimiteParaNoLimite) {
    PastaTemporaria tmp;
    fs::path bomba = tmp / "bomba.xlsx";
    gravarZipComprimido(bomba, "xl/worksheets/sheet1.xml", std::string(1, '\0'), 257ull << 20, 1000);
    ASSERT_LT(fs::file_size(bomba), 2u << 20);
    ArquivoZip z(bomba);
    std::string m = motivoDe([&] {
        LeitorParte p = z.abrirParte("xl/worksheets/sheet1.xml");
        lerTudo(p);
    });
    EXPECT_NE(m.find("passa de 256 MiB"), std::string::npos) << m;
    EXPECT_LE(z.bytesDescompactados(), (256ull << 20) + (1u << 16));
    EXPECT_NE(mensagemDe([&] { z.lerParte("xl/worksheets/sheet1.xml"); }).find("passa de 256 MiB"), std::string::npos);
}

// Uma planilha em fluxo passa do limite por parte (um milhão de linhas passa de 1 GiB) sem
// contar no total; uma bomba lida em fluxo continua recusada pela razão de compressão.
TEST(Zip, ParteEmFluxoPassaDoLimitePorParteMasNaoBomba) {
    PastaTemporaria tmp;
    std::string linhas;
    std::uint32_t x = 12345;
    while (linhas.size() < (3u << 20)) {
        x = x * 1103515245u + 12345u;  // conteúdo pouco compressível, como dados de verdade
        linhas += "<row><c><v>" + std::to_string(x) + "</v></c></row>";
    }
    teste::gravarZip(tmp / "grande.xlsx", {{"xl/worksheets/sheet1.xml", linhas}});
    gravarZipComprimido(tmp / "bomba.xlsx", "xl/worksheets/sheet1.xml", std::string(1, '\0'), 3u << 20, 1000);
    LimitesZip limites;
    limites.bytesPorParte = 1u << 20;
    limites.bytesTotal = 2u << 20;

    ArquivoZip grande(tmp / "grande.xlsx", limites);
    LeitorParte emFluxo = grande.abrirParteEmFluxo("xl/worksheets/sheet1.xml");
    EXPECT_EQ(lerTudo(emFluxo), linhas.size());
    EXPECT_LE(grande.bytesDescompactados(), limites.bytesPorParte);
    EXPECT_NE(mensagemDe([&] { grande.lerParte("xl/worksheets/sheet1.xml"); }).find("passa de 1 MiB"),
              std::string::npos);

    ArquivoZip bomba(tmp / "bomba.xlsx", limites);
    std::string m = motivoDe([&] {
        LeitorParte p = bomba.abrirParteEmFluxo("xl/worksheets/sheet1.xml");
        lerTudo(p);
    });
    EXPECT_NE(m.find("vezes o seu tamanho compactado"), std::string::npos) << m;
}

TEST(Zip, TotalDescompactadoContaCadaParteUmaVez) {
    PastaTemporaria tmp;
    teste::gravarZip(tmp / "t.zip", {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}});
    LimitesZip limites;
    limites.bytesTotal = 1000;
    ArquivoZip z(tmp / "t.zip", limites);
    EXPECT_EQ(z.lerParte("a").size(), 600u);
    EXPECT_EQ(z.lerParte("a").size(), 600u);  // reler não soma de novo
    EXPECT_EQ(z.bytesDescompactados(), 600u);
    std::string m = mensagemDe([&] { z.lerParte("b"); });
    EXPECT_NE(m.find("passa de 1000 bytes"), std::string::npos) << m;
}

// Uma parte estragada dentro de um zip inteiro: a leitura acusa, inteira ou em fluxo, em
// pedaços grandes ou de um byte, e nunca devolve o fim como se a parte estivesse certa.
TEST(Zip, ParteEstragadaEAcusadaComoCorrompida) {
    struct Caso {
        const char* nome;
        std::function<void(std::string&, std::uint32_t&)> estragar;
        std::uint32_t declaradoAMais;
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {"CRC trocado", [](std::string&, std::uint32_t& crc) { crc ^= 1; }, 0, "CRC não confere"},
        {"tamanho declarado a mais", {}, 1, "CRC não confere"},
        {"deflate cortado ao meio", [](std::string& c, std::uint32_t&) { c.resize(c.size() / 2); }, 0,
         "inconsistente"},
        {"bloco de tipo inválido", [](std::string& c, std::uint32_t&) { c[0] = '\xFF'; }, 0, "corrompido"},
    };
    const std::uint32_t tamanho = 300000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria tmp;
        gravarZipComprimido(tmp / "p.xlsx", "xl/a.xml", "<row r=\"1\"/>", tamanho, tamanho + caso.declaradoAMais,
                            caso.estragar);
        ArquivoZip z(tmp / "p.xlsx");
        for (std::size_t pedaco : {std::size_t{1} << 16, std::size_t{1}}) {
            std::string m = motivoDe([&] {
                LeitorParte p = z.abrirParteEmFluxo("xl/a.xml");
                std::vector<char> buf(pedaco);
                while (p.ler(buf.data(), buf.size()) > 0) {
                }
            });
            EXPECT_NE(m.find("A parte xl/a.xml"), std::string::npos) << m;
            EXPECT_NE(m.find(caso.motivo), std::string::npos) << m;
        }
        EXPECT_NE(mensagemDe([&] { z.lerParte("xl/a.xml"); }).find(caso.motivo), std::string::npos);
    }
    // A mesma parte sem estrago, pelo mesmo caminho, lê inteira.
    PastaTemporaria tmp;
    gravarZipComprimido(tmp / "p.xlsx", "xl/a.xml", "<row r=\"1\"/>", tamanho, tamanho);
    ArquivoZip z(tmp / "p.xlsx");
    EXPECT_EQ(z.lerParte("xl/a.xml").size(), tamanho);
}

// Entradas guardadas sem compressão seguem pela libzip, com o mesmo resultado.
TEST(Zip, ParteGuardadaSemCompressaoLe) {
    PastaTemporaria tmp;
    std::string conteudo;
    for (int i = 0; i < 50000; ++i) conteudo += std::to_string(i) + ";";
    int erro = 0;
    zip_t* arquivo = zip_open(sistema::utf8DoCaminho(tmp / "g.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(arquivo, nullptr);
    zip_source_t* fonte = zip_source_buffer(arquivo, conteudo.data(), conteudo.size(), 0);
    zip_int64_t indice = zip_file_add(arquivo, "xl/g.xml", fonte, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(indice, 0);
    ASSERT_EQ(zip_set_file_compression(arquivo, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0), 0);
    ASSERT_EQ(zip_close(arquivo), 0);
    ArquivoZip z(tmp / "g.zip");
    EXPECT_EQ(z.lerParte("xl/g.xml"), conteudo);
    LeitorParte p = z.abrirParteEmFluxo("xl/g.xml");
    EXPECT_EQ(lerTudo(p), conteudo.size());
}

}  // namespace
}  // namespace orbe::planilha
