// A tabela de textos lida em partes, em várias threads, é a mesma da leitura numa thread só;
// quando o corte não serve (item fora do nível dos itens, corte num CDATA ou comentário, XML
// malformado), a leitura de uma thread responde, com o erro de sempre.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_xlsx_montagem.h"
#include "xlsx/xlsx_textos_compartilhados.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;
using teste::gravarZip;
using teste::kNsPrincipal;
using teste::PastaTemporaria;

constexpr const char* kParte = "xl/sharedStrings.xml";
constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The count attribute is fixed at 9 whatever the body holds, even 60000 items, so a reader that
// trusted it would give a wrong table.
std::string tabelaXml(const std::string& corpo) {
    return std::string(kProlog) + "<sst xmlns=\"" + kNsPrincipal + "\" count=\"9\">" + corpo + "</sst>";
}

// Twelve entries but only eleven items, since one is just a comment between items. The mix covers
// rich text, phonetic text, kept spaces, character references, line breaks and the ways of writing
// an empty item.
const std::vector<std::string> kItensVariados = {
    "<si><t>simples</t></si>",
    "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>ne</t></r><r><t xml:space=\"preserve\"> grito </t></r></si>",
    "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"1\"/></si>",
    "<si><t xml:space=\"preserve\">  dois  espaços  </t></si>",
    "<si><t>a &amp; b &lt;c&gt; &quot;d&quot; &#233;&#xE7;&#13;&#10;fim</t></si>",
    "<si><t>linha\r\noutra</t></si>",
    "<si/>",
    "<si></si>",
    "<si><t/></si>",
    "\n  <!-- entre itens -->\n",
    "<si><t>ação €</t></si>",
    "<si><r><t>só trecho</t></r></si>",
};

std::string juntar(const std::vector<std::string>& itens, int vezes) {
    std::string s;
    for (int i = 0; i < vezes; ++i)
        for (const auto& item : itens) s += item;
    return s;
}

// The xml is the whole part, so a case can also vary what surrounds the root element.
struct Caso {
    const char* nome;
    std::string xml;
    bool emPartes;  // cortada em cada item, a leitura em partes serve (senão, a de uma thread responde)
};

// The cases marked false contain an item end that is not a real boundary, being inside CDATA, a
// comment, another element or another item, or else have a self-closed root. The table must still
// come out right for them, through the reading in one thread.
std::vector<Caso> casos() {
    return {
        {"variados", tabelaXml(juntar(kItensVariados, 3)), true},
        {"um_item", tabelaXml("<si><t>só</t></si>"), true},
        {"raiz_vazia", std::string(kProlog) + "<sst/>", false},
        {"raiz_sem_itens", tabelaXml(""), true},
        {"prefixos", std::string(kProlog) + "<x:sst xmlns:x=\"" + kNsPrincipal +
                         "\"><x:si><x:t>a</x:t></x:si><x:si><x:r><x:t>b</x:t></x:r></x:si></x:sst>",
         true},
        {"depois_da_raiz", tabelaXml(juntar(kItensVariados, 1)) + "\n<!-- fim -->\n<?pi x?>\n", true},
        {"fim_de_item_num_cdata", tabelaXml("<si><t><![CDATA[a</si>b]]></t></si><si><t>c</t></si>"), false},
        {"fim_de_item_num_comentario", tabelaXml("<si><t>a</t></si><!-- </si> --><si><t>c</t></si>"), false},
        {"item_fora_do_nivel", tabelaXml("<si><t>a</t></si><extLst><si><t>b</t></si></extLst><si><t>c</t></si>"),
         false},
        {"item_dentro_de_item", tabelaXml("<si><t>a</t><si><t>b</t></si><t>c</t></si><si><t>d</t></si>"), false},
    };
}

// The zip holds the shared strings part and nothing else, which is enough because these tests skip
// the workbook and call the text reader directly. A second call with the same folder writes to the
// same path.
fs::path gravarTabela(const PastaTemporaria& tmp, const std::string& xml) {
    const fs::path caminho = tmp / "textos.xlsx";
    gravarZip(caminho, {{kParte, xml}});
    return caminho;
}

// The zip is opened and closed within this call, so the returned table has to remain usable
// without it.
TextosCompartilhados lerCom(const fs::path& caminho, ModoTexto modo, const LeituraTextos& leitura) {
    ArquivoZip zip(caminho);
    return TextosCompartilhados(zip, kParte, modo, leitura);
}

TEST(TextosEmPartes, AMesmaTabelaDaLeituraNumaThread) {
    // Each pair is the number of cores and the part size. Sizes 1 and 7 force a cut at each item,
    // while 256 KiB is larger than any of these tables.
    const std::vector<LeituraTextos> leituras = {{2, 1}, {4, 7}, {3, 64}, {8, 256 * 1024}};
    for (const Caso& caso : casos()) {
        PastaTemporaria tmp;
        const fs::path caminho = gravarTabela(tmp, caso.xml);
        for (const ModoTexto modo : {ModoTexto::Win1252, ModoTexto::Utf8}) {
            // One core gives the reference result that the other readings are compared with.
            const TextosCompartilhados umaThread = lerCom(caminho, modo, {1, 1});
            ASSERT_TRUE(umaThread.existe());
            for (const LeituraTextos& leitura : leituras) {
                SCOPED_TRACE(std::string(caso.nome) + " nucleos=" + std::to_string(leitura.nucleos) +
                             " parte=" + std::to_string(leitura.tamanhoParte));
                // This goes through the class, which falls back to one thread when cutting fails,
                // so it must match in every case. The direct call below shows whether the parts
                // were really used.
                EXPECT_TRUE(lerCom(caminho, modo, leitura) == umaThread);
                ArquivoZip zip(caminho);
                TextosCompartilhados emPartes;
                const bool serve = lerTextosEmPartes(zip, kParte, modo, leitura, emPartes);
                // When the function returns false the output table is not looked at, because only
                // a true result promises a complete table.
                if (serve) {
                    EXPECT_TRUE(emPartes == umaThread);
                }
                // Partes pequenas cortam em cada item; as grandes podem não cortar nada.
                if (leitura.tamanhoParte <= 7) {
                    // Checked in both directions: a bad cut must be refused, and a good one must
                    // be accepted, otherwise the fallback would hide that the parallel path never
                    // runs.
                    EXPECT_EQ(serve, caso.emPartes);
                }
            }
        }
    }
}

// The expected texts are written out here because comparing two readings would miss a mistake that
// both make.
TEST(TextosEmPartes, TextosConferidosNaVariada) {
    PastaTemporaria tmp;
    const fs::path caminho = gravarTabela(tmp, tabelaXml(juntar(kItensVariados, 1)));
    const TextosCompartilhados t = lerCom(caminho, ModoTexto::Utf8, {4, 1});
    ASSERT_EQ(t.quantidade(), 11u);
    // The two runs, "ne" and " grito ", are joined with nothing between them, and the preserved
    // spaces stay.
    EXPECT_EQ(t.texto(1), "ne grito ");
    // The phonetic reading in rPh is not part of the text.
    EXPECT_EQ(t.texto(2), "漢字");
    EXPECT_EQ(t.texto(3), "  dois  espaços  ");
    // The references &#13;&#10; keep both characters, whereas the literal CR LF of the next item
    // becomes a single line feed, as XML requires for line ends.
    EXPECT_EQ(t.texto(4), "a & b <c> \"d\" éç\r\nfim");
    EXPECT_EQ(t.texto(5), "linha\noutra");
    // An empty item still takes an index. If items 6 to 8 were dropped, the texts after them would
    // shift and cells would show the wrong ones.
    EXPECT_EQ(t.texto(6), "");
    EXPECT_EQ(t.texto(9), "ação €");
    EXPECT_EQ(t.texto(10), "só trecho");
}

// Mais de um bloco descompactado (o corte atravessa blocos) e muitas partes a caminho.
TEST(TextosEmPartes, TabelaGrandeEmMuitasPartes) {
    std::string corpo;
    // This gives about 2.2 million bytes of XML, so parts of 4096 bytes number over 500, and parts
    // of 300 KiB about 7. Numbered texts make any swap or loss in the joining visible.
    for (int i = 0; i < 60000; ++i)
        corpo += i % 7 == 0 ? "<si><r><t>rico " + std::to_string(i) + "</t></r><r><t>!</t></r></si>"
                            : "<si><t>item " + std::to_string(i) + " &amp; ç</t></si>";
    PastaTemporaria tmp;
    const fs::path caminho = gravarTabela(tmp, tabelaXml(corpo));
    const TextosCompartilhados umaThread = lerCom(caminho, ModoTexto::Win1252, {1, 1});
    ASSERT_EQ(umaThread.quantidade(), 60000u);
    for (const LeituraTextos leitura : {LeituraTextos{4, 4096}, LeituraTextos{2, 300 * 1024}}) {
        ArquivoZip zip(caminho);
        TextosCompartilhados emPartes;
        // Here the parts must be accepted, since a fallback would leave the joining of many of
        // them untested.
        ASSERT_TRUE(lerTextosEmPartes(zip, kParte, ModoTexto::Win1252, leitura, emPartes));
        EXPECT_TRUE(emPartes == umaThread);
    }
}

TEST(TextosEmPartes, TabelaQuebradaDaOErroDaLeituraNumaThread) {
    // Several cases start with a good item, so one part can be fine while a later one fails. In
    // the UTF-8 case, byte C3 announces a second byte that "(" cannot be.
    const std::vector<std::pair<const char*, std::string>> quebradas = {
        {"fim_trocado", tabelaXml("<si><t>a</t></si><si><t>b</si><si><t>c</t></si>")},
        {"sem_fim", std::string(kProlog) + "<sst><si><t>a</t></si><si><t>b</t></si>"},
        {"texto_depois_da_raiz", tabelaXml("<si><t>a</t></si>") + "lixo"},
        {"entidade_desconhecida", tabelaXml("<si><t>a</t></si><si><t>&nada;</t></si>")},
        {"utf8_invalido", tabelaXml("<si><t>a</t></si><si><t>\xC3(</t></si>")},
        {"doctype", std::string(kProlog) + "<!DOCTYPE sst [<!ENTITY e \"x\">]><sst><si><t>&e;</t></si></sst>"},
        {"vazia", ""},
    };
    for (const auto& [nome, xml] : quebradas) {
        SCOPED_TRACE(nome);
        PastaTemporaria tmp;
        const fs::path caminho = gravarTabela(tmp, xml);
        std::string esperada;
        try {
            // The expected message is taken from the reading in one thread instead of being
            // written here, so the two paths cannot drift apart. The assertion below makes sure
            // there really was an error to compare.
            lerCom(caminho, ModoTexto::Win1252, {1, 1});
        } catch (const Erro& e) {
            esperada = e.what();
        }
        ASSERT_FALSE(esperada.empty());
        for (const LeituraTextos leitura : {LeituraTextos{4, 1}, LeituraTextos{2, 256 * 1024}}) {
            EXPECT_THROW_MSG(lerCom(caminho, ModoTexto::Win1252, leitura), esperada);
            ArquivoZip zip(caminho);
            TextosCompartilhados emPartes;
            // Called directly, the reading in parts must answer false and not throw, leaving the
            // error to the reading in one thread.
            EXPECT_FALSE(lerTextosEmPartes(zip, kParte, ModoTexto::Win1252, leitura, emPartes));
        }
    }
}

}  // namespace
}  // namespace orbe::planilha
