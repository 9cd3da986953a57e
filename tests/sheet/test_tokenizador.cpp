// O tokenizador próprio contra a expat: os mesmos eventos para as partes dos exemplos e
// para trechos hostis, entregues em pedaços de vários tamanhos; os mesmos XML recusados.

#include <gtest/gtest.h>
#include <expat.h>

#include <memory>

#include "base/erro.h"
#include "base/texto_util.h"
#include "sheet/xml/xml_tokenizador.h"
#include "sheet/zip/zip_leitor.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;

// Um evento por linha: "<nome a=v ...>", "</nome>", "T:texto" (textos vizinhos juntos).
using Eventos = std::vector<std::string>;

void acrescentarTexto(Eventos& ev, std::string_view t) {
    if (!ev.empty() && ev.back().starts_with("T:")) ev.back() += t;
    else ev.push_back("T:" + std::string(t));
}

struct ColetaExpat {
    Eventos eventos;
};

Eventos eventosExpat(const std::string& xml, bool& ok) {
    struct Liberar {
        void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
    };
    std::unique_ptr<XML_ParserStruct, Liberar> p(XML_ParserCreate(nullptr));
    ColetaExpat c;
    XML_SetUserData(p.get(), &c);
    XML_SetElementHandler(
        p.get(),
        [](void* d, const XML_Char* nome, const XML_Char** atributos) {
            std::string s = "<" + std::string(TokenizadorXml::local(nome));
            for (const XML_Char** a = atributos; *a; a += 2) s += std::string(" ") + a[0] + "=" + a[1];
            static_cast<ColetaExpat*>(d)->eventos.push_back(s + ">");
        },
        [](void* d, const XML_Char* nome) {
            static_cast<ColetaExpat*>(d)->eventos.push_back("</" + std::string(TokenizadorXml::local(nome)) + ">");
        });
    XML_SetCharacterDataHandler(p.get(), [](void* d, const XML_Char* s, int n) {
        acrescentarTexto(static_cast<ColetaExpat*>(d)->eventos, std::string_view(s, static_cast<std::size_t>(n)));
    });
    ok = XML_Parse(p.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    return c.eventos;
}

// Entrega `xml` em pedaços de `pedaco` bytes a um tokenizador de buffer inicial também
// de `pedaco` bytes (no mínimo 16): marcações e textos cortados em toda posição.
// Com `atalhos`, depois de cada Inicio tenta os atalhos da leitura de planilha (filho <v>
// ou <t> simples, texto até o fim): os eventos têm de ser os mesmos.
Eventos eventosProprios(const std::string& xml, std::size_t pedaco, bool& ok, std::string* erro = nullptr,
                        bool atalhos = false) {
    std::size_t pos = 0;
    TokenizadorXml t(
        [&](char* destino, std::size_t capacidade) {
            std::size_t n = std::min({capacidade, pedaco, xml.size() - pos});
            std::copy_n(xml.data() + pos, n, destino);
            pos += n;
            return n;
        },
        "teste", 256, pedaco);
    Eventos ev;
    ok = true;
    try {
        for (;;) {
            auto e = t.proximo();
            if (e == TokenizadorXml::Evento::FimDocumento) break;
            if (e == TokenizadorXml::Evento::Texto) {
                acrescentarTexto(ev, t.texto());
            } else if (e == TokenizadorXml::Evento::Fim) {
                ev.push_back(concatenar({"</", t.nome(), ">"}));
            } else {
                std::string s = concatenar({"<", t.nome()});
                for (const auto& a : t.atributos()) s += concatenar({" ", a.nome, "=", a.valor});
                ev.push_back(s + ">");
                std::string_view simples;
                if (!atalhos) continue;
                for (const char* filho : {"v", "t"}) {
                    if (t.filhoComTextoSimples(filho, simples)) {
                        ev.push_back(concatenar({"<", t.nome(), ">"}));
                        if (!simples.empty()) acrescentarTexto(ev, simples);
                        ev.push_back(concatenar({"</", t.nome(), ">"}));
                    }
                }
                if (t.textoAteOFim(simples)) {
                    if (!simples.empty()) acrescentarTexto(ev, simples);
                    ev.push_back(concatenar({"</", t.nome(), ">"}));
                }
            }
        }
    } catch (const Erro& e) {
        ok = false;
        if (erro) *erro = e.what();
    }
    return ev;
}

const std::vector<std::size_t> kPedacos = {1, 2, 3, 7, 16, 17, 19, 23, 31, 64, 4096, 1 << 20};

void compararComExpat(const std::string& xml, const std::string& rotulo) {
    bool okExpat = false;
    Eventos esperado = eventosExpat(xml, okExpat);
    ASSERT_TRUE(okExpat) << rotulo << ": a expat recusou o próprio exemplo";
    for (bool atalhos : {false, true})
        for (std::size_t pedaco : kPedacos) {
            bool ok = false;
            std::string erro;
            Eventos obtido = eventosProprios(xml, pedaco, ok, &erro, atalhos);
            ASSERT_TRUE(ok) << rotulo << " (pedaços de " << pedaco << ", atalhos " << atalhos << "): " << erro;
            ASSERT_EQ(obtido, esperado) << rotulo << " (pedaços de " << pedaco << ", atalhos " << atalhos << ")";
        }
}

TEST(Tokenizador, PartesDosExemplosDaoOsMesmosEventosQueAExpat) {
    int partes = 0;
    for (const char* arquivo : {"pesquisa_v_openpyxl.xlsx", "pesquisa_v_libreoffice.xlsx", "pesquisa_v_excel.xlsx",
                                "pesquisa_v_excel_erro.xlsx"}) {
        ArquivoZip zip(fs::path(ORBE_FIXTURES) / arquivo);
        for (const auto& nome : zip.nomes()) {
            if (!nome.ends_with(".xml") && !nome.ends_with(".rels")) continue;
            compararComExpat(zip.lerParte(nome), std::string(arquivo) + ":" + nome);
            ++partes;
        }
    }
    EXPECT_GE(partes, 20);
}

TEST(Tokenizador, TrechosHostisBemFormadosDaoOsMesmosEventosQueAExpat) {
    std::string longo(100000, 'x');
    std::string atributoLongo(200000, 'y');
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"maior em atributo", "<a b='x>y' c=\"1'2\" d = \"3\"\t\ne='&lt;&amp;&gt;&quot;&apos;'/>"},
        {"brancos em atributo", "<a b=\"x\ty\nz\r\nw\rv\" c=\"&#9;&#10;&#13;\"/>"},
        {"fim de linha no texto", "<a>um\r\ndois\rtres\nquatro&#13;cinco</a>"},
        {"CDATA", "<a><![CDATA[<b>&amp;</b> ]] ]>]]>fim<![CDATA[]]></a>"},
        {"comentários e PI", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- a - b --><?pi x?><a><!----><?p?>t<!-- - -->u</a><!-- fim --><?x?>"},
        {"referências", "<a>&#65;&#x42;&#x10FFFF;&#65536;&#xe9;&#233;>]]</a>"},
        {"prefixos", "<x:a xmlns:x='u' x:b='1' xmlns='v'><x:c/><d:e xmlns:d='w'></d:e></x:a>"},
        {"nomes acentuados", "<ação número='1'><ç/>texto é ü</ação>"},
        {"UTF-8 de 1 a 4 bytes", "<a b='é€𝄞'>aé€𝄞\xEF\xBF\xBD\xF4\x8F\xBF\xBD<v>ü</v></a>"},
        {"brancos nas marcas", "<a  b='1'   ></a   ><!-- -->\n"},
        {"marca de ordem", "\xEF\xBB\xBF<a>z</a>"},
        {"texto longo", "<a>" + longo + "&amp;" + longo + "</a>"},
        {"atributo longo", "<a b='" + atributoLongo + "'>" + longo + "</a>"},
        {"vazios e irmãos", "<a><b/><b></b><c x=''/>\n <d/></a>"},
        {"brancos fora da raiz", " \n\t<a/>\r\n "},
        {"formas de célula", "<raiz><x:c r='A1'><x:v>12</x:v></x:c><c><v></v><v>a&amp;b</v><v>1</v ><v >2</v><v a='1'>3</v>"
                             "<is><t>x</t></is><v>x</v><v/><t>\r\n</t><w>y</w><v><b/></v></c></raiz>"},
    };
    for (const auto& [rotulo, xml] : casos) compararComExpat(xml, rotulo);
}

TEST(Tokenizador, XmlMalformadoERecusadoComoNaExpat) {
    const std::vector<std::string> casos = {
        "", "   ", "<a>", "<a></b>", "<a><b></a></b>", "</a>", "<a", "<a b", "<a b=", "<a b='1", "<a b='1'",
        "<a b='1' b='2'/>", "<a b=1/>", "<a b='<'/>", "<a b='1'c='2'/>", "<1a/>", "<a>&nada;</a>", "<a>&#0;</a>",
        "<a>&#xD800;</a>", "<a>&#x110000;</a>", "<a>&#;</a>", "<a>&#x;</a>", "<a>&#12a;</a>", "<a>&amp</a>",
        "<a>& b</a>", "<a/><b/>", "<a/>texto", "texto<a/>", "<a>]]></a>", std::string("<a>\x01</a>"),
        "<!-- a -- b --><a/>", "<a><!-- x --></a><!-- a --->", "<a><![CDATA[x</a>", "<![CDATA[x]]><a/>",
        "<?xml version='1.0'?><?xml version='1.0'?><a/>", " <?xml version='1.0'?><a/>", "<a><?xml v?></a>",
        "<a></a >x", "<a/ >", "<a b='1'/c>", "<a><b></b>", "<a>\xEF\xBB\xBF</a><a/>", "<a b='&#0;'/>",
        "<!ELEMENT a ANY><a/>", "<a>&#x41</a>", "<c><v>1</w></c>", "<c><v>1</v></c></c>", "<c><v>1</v>",
        "<c><x:v>1</v></c>", "<c><v>1</vv></c>", "<a/><c><v>1</v></c>",
        "<a>\xC3</a>", "<a>\xC3\x28</a>", "<a>\xED\xA0\x80</a>", "<a>\xEF\xBF\xBF</a>", "<a>\xC0\xAF</a>",
        "<a>\xE0\x80\xAF</a>", "<a>\xF4\x90\x80\x80</a>", "<a>\xF8\x88\x80\x80\x80</a>", "<a b='\xFF'/>",
        "<c><v>\x80</v></c>", "<a><![CDATA[\xC3]]></a>",
    };
    for (const auto& xml : casos) {
        bool okExpat = true;
        eventosExpat(xml, okExpat);
        ASSERT_FALSE(okExpat) << "a expat aceitou: " << xml;
        for (bool atalhos : {false, true})
            for (std::size_t pedaco : kPedacos) {
                bool ok = true;
                eventosProprios(xml, pedaco, ok, nullptr, atalhos);
                EXPECT_FALSE(ok) << "aceito em pedaços de " << pedaco << ", atalhos " << atalhos << ": " << xml;
            }
    }
}

TEST(Tokenizador, RecusasPropriasComMensagemClara) {
    struct Caso {
        std::string xml;
        std::string trecho;
    };
    std::string fundo257, fundo256;
    for (int i = 0; i < 257; ++i) fundo257 += "<a>";
    for (int i = 0; i < 257; ++i) fundo257 += "</a>";
    for (int i = 0; i < 256; ++i) fundo256 += "<a>";
    for (int i = 0; i < 256; ++i) fundo256 += "</a>";
    std::string fundo100mil;
    for (int i = 0; i < 100000; ++i) fundo100mil += "<a>";
    const std::vector<Caso> casos = {
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "DOCTYPE não é aceito"},
        {"<?xml version='1.0'?>\n<!DOCTYPE a SYSTEM 'http://x/y.dtd'><a/>", "DOCTYPE não é aceito"},
        {fundo257, "aninhamento passa de 256 níveis"},
        {fundo100mil, "aninhamento passa de 256 níveis"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", "codificação ISO-8859-1 não suportada"},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), "UTF-16"},
        {"<a><b></a>", "</a> fecha <b>"},
        {"<a>", "documento termina antes de fechar <a>"},
    };
    for (const auto& c : casos) {
        bool ok = true;
        std::string erro;
        eventosProprios(c.xml, 4096, ok, &erro);
        EXPECT_FALSE(ok) << c.xml.substr(0, 60);
        EXPECT_NE(erro.find(c.trecho), std::string::npos) << erro;
        EXPECT_EQ(erro.find("teste: XML malformado perto do byte "), 0u) << erro;
    }
    bool ok = false;
    eventosProprios(fundo256, 7, ok);
    EXPECT_TRUE(ok) << "256 níveis cabem no limite";
}

TEST(Tokenizador, AtributoPorNomeLocalIgnoraDeclaracoesDeEspacoDeNomes) {
    std::string xml = "<c xmlns:r='urn:x' x:r='B2' t='s'/>";
    std::size_t pos = 0;
    TokenizadorXml t(
        [&](char* d, std::size_t n) {
            n = std::min(n, xml.size() - pos);
            std::copy_n(xml.data() + pos, n, d);
            pos += n;
            return n;
        },
        "teste");
    ASSERT_EQ(t.proximo(), TokenizadorXml::Evento::Inicio);
    EXPECT_EQ(t.nome(), "c");
    ASSERT_NE(t.atributo("r"), nullptr);
    EXPECT_EQ(*t.atributo("r"), "B2");
    ASSERT_NE(t.atributo("t"), nullptr);
    EXPECT_EQ(*t.atributo("t"), "s");
    EXPECT_EQ(t.atributo("s"), nullptr);
    EXPECT_EQ(t.proximo(), TokenizadorXml::Evento::Fim);
    EXPECT_EQ(t.proximo(), TokenizadorXml::Evento::FimDocumento);
    EXPECT_EQ(t.proximo(), TokenizadorXml::Evento::FimDocumento);
}

}  // namespace
}  // namespace orbe::planilha
