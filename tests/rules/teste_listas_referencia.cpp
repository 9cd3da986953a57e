#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "base/erro.h"
#include "rules/boHVL_C.h"
#include "rules/listas_referencia.h"

namespace orbe::teste {
namespace {

using ::testing::AllOf;

using ::testing::HasSubstr;

using R = ResultadoConsulta;

// Texto de um byte por caractere (Latin-1) em UTF-16 com a marca no início.
std::string utf16ComMarca(std::string_view latin1, bool littleEndian) {
    std::string r = littleEndian ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : latin1) {
        char alto = 0;
        r += littleEndian ? c : alto;
        r += littleEndian ? alto : c;
    }
    return r;
}

class Listas : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    ListasReferencia listas{pasta.caminho()};
};

TEST_F(Listas, AusenteAteOArquivoAparecerEDepoisDeApagado) {
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::ListaAusente);
    pasta.gravar("vrt1.dll", "GLO\r\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::Encontrado);
    EXPECT_EQ(listas.procurar(ListaReferencia::UnidadesFederacao, "SP"), R::ListaAusente);
    pasta.apagar("vrt1.dll");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::ListaAusente);
}

TEST_F(Listas, MarcasDeOrdemEFinsDeLinha) {
    struct Caso {
        std::string nome;
        std::string bytes;
    };
    // "ÉXA" em cada codificação; a marca não entra na primeira linha.
    const std::vector<Caso> casos = {
        {"utf-8 com marca", std::string("\xEF\xBB\xBF" "\xC3\x89XA Empresa\r\nGLO\r\n")},
        {"utf-16 LE", utf16ComMarca("\xC9XA\nGLO", true)},
        {"utf-16 BE", utf16ComMarca("\xC9XA\r\nGLO", false)},
        {"windows-1252, CR", std::string("\xC9XA\rGLO")},
        {"windows-1252, LF", std::string("\xC9XA Empresa\nGLO Gol\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        pasta.substituir("vrt1.dll", c.bytes);
        EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "\xC9XA"), R::Encontrado);
        EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::Encontrado);
        EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "XA"), R::NaoEncontrado);
    }
}

TEST_F(Listas, FormaDoCodigoPorLista) {
    const std::string conteudo = "SP Sao Paulo\n\tRJ\nMG\nPR;Parana\nA\n\nsc\n";
    pasta.gravar("vrt1.dll", conteudo);
    pasta.gravar("vrt2.dll", conteudo);
    struct Caso {
        ListaReferencia lista;
        std::string codigo;
        R esperado;
    };
    const std::vector<Caso> casos = {
        // Empresas: três caracteres exatos, brancos e controles incluídos.
        {ListaReferencia::Empresas, "SP ", R::Encontrado},
        {ListaReferencia::Empresas, "SP", R::NaoEncontrado},
        {ListaReferencia::Empresas, "\tRJ", R::Encontrado},
        {ListaReferencia::Empresas, "PR;", R::Encontrado},
        // Linha curta dá código curto; a regra só procura textos de três caracteres.
        {ListaReferencia::Empresas, "MG", R::Encontrado},
        {ListaReferencia::Empresas, "MG ", R::NaoEncontrado},
        // UF: três caracteres aparados.
        {ListaReferencia::UnidadesFederacao, "SP", R::Encontrado},
        {ListaReferencia::UnidadesFederacao, "RJ", R::Encontrado},
        {ListaReferencia::UnidadesFederacao, "MG", R::Encontrado},
        {ListaReferencia::UnidadesFederacao, "PR", R::NaoEncontrado},
        {ListaReferencia::UnidadesFederacao, "PR;", R::Encontrado},
        {ListaReferencia::UnidadesFederacao, "SC", R::NaoEncontrado},
        {ListaReferencia::UnidadesFederacao, "A", R::Encontrado},
        {ListaReferencia::UnidadesFederacao, "SP Sao", R::NaoEncontrado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("código [" + c.codigo + "] lista " + std::to_string(static_cast<int>(c.lista)));
        EXPECT_EQ(listas.procurar(c.lista, c.codigo), c.esperado);
    }
}

TEST_F(Listas, EdicaoValeNaChamadaSeguinte) {
    pasta.gravar("vrt1.dll", "GLO\nTAM\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "TAM"), R::Encontrado);
    // Mesmo tamanho, no mesmo segundo: a troca atômica muda o inode.
    pasta.substituir("vrt1.dll", "GLO\nAZU\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "TAM"), R::NaoEncontrado);
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "AZU"), R::Encontrado);
    // Regravado no lugar com outro tamanho.
    pasta.gravar("vrt1.dll", "ONE\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::NaoEncontrado);
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "ONE"), R::Encontrado);
}

// No laço das linhas a conferência é uma por bloco: a edição feita no meio de um bloco
// vale a partir do bloco seguinte, e só então.
TEST_F(Listas, ConferidaPorBlocoEdicaoValeNoBlocoSeguinte) {
    pasta.gravar("vrt1.dll", "GLO\nTAM\n");
    TboHVLConcessionaria regras(pasta.caminho(), kHoje);
    regras.novoBloco();
    EXPECT_TRUE(regras.validaEmpresaHVL("TAM").getSucesso());
    pasta.substituir("vrt1.dll", "GLO\nAZU\n");
    EXPECT_TRUE(regras.validaEmpresaHVL("TAM").getSucesso()) << "ainda no mesmo bloco";
    regras.novoBloco();
    EXPECT_FALSE(regras.validaEmpresaHVL("TAM").getSucesso());
    EXPECT_TRUE(regras.validaEmpresaHVL("AZU").getSucesso());
    // Uma lista apagada e outra criada no meio do bloco também esperam o bloco seguinte.
    pasta.apagar("vrt1.dll");
    pasta.gravar("vrt3.dll", "ARG\n");
    EXPECT_TRUE(regras.validaEmpresaHVL("AZU").getSucesso());
    regras.novoBloco();
    EXPECT_EQ(regras.validaEmpresaHVL("AZU").getMensagem().view(),
              "A biblioteca de Empresas A\xE9reas [vrt1.dll] n\xE3o foi encontrada pelo sistema.");
    EXPECT_TRUE(regras.validaNomeHVL("ARG", 4).getSucesso());
}

// Por bloco, a lista que não se lê falha em toda consulta do bloco e é lida de novo no seguinte.
TEST_F(Listas, ConferidaPorBlocoListaQueNaoSeLeTentaDeNovoNoBlocoSeguinte) {
    std::filesystem::create_directory(pasta.caminho() / "vrt1.dll");
    TboHVLConcessionaria regras(pasta.caminho(), kHoje);
    regras.novoBloco();
    EXPECT_THROW_MSG(regras.validaEmpresaHVL("GLO"), HasSubstr("o caminho é uma pasta"));
    pasta.apagar("vrt1.dll");
    pasta.gravar("vrt1.dll", "GLO\n");
    EXPECT_THROW_MSG(regras.validaEmpresaHVL("GLO"), HasSubstr("vrt1.dll")) << "ainda no mesmo bloco";
    regras.novoBloco();
    EXPECT_TRUE(regras.validaEmpresaHVL("GLO").getSucesso());
}

TEST_F(Listas, ListaQueNaoSeLeLancaErroComONome) {
    std::filesystem::create_directory(pasta.caminho() / "vrt1.dll");
    EXPECT_THROW_MSG(listas.procurar(ListaReferencia::Empresas, "GLO"),
                     AllOf(HasSubstr((pasta.caminho() / "vrt1.dll").string()), HasSubstr("o caminho é uma pasta")));
    // Depois de consertada, volta a valer sem ficar presa ao erro.
    pasta.apagar("vrt1.dll");
    pasta.gravar("vrt1.dll", "GLO\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::Encontrado);
}

TEST_F(Listas, ErroDeLeituraChegaPelasRegras) {
    std::filesystem::create_directory(pasta.caminho() / "vrt2.dll");
    std::filesystem::create_directory(pasta.caminho() / "vrt3.dll");
    TboHVLConcessionaria regras(pasta.caminho(), kHoje);
    EXPECT_THROW_MSG(regras.validaNomeHVL("SP", 4), HasSubstr((pasta.caminho() / "vrt2.dll").string()));
    EXPECT_THROW_MSG(regras.validaNomeHVL("ARG", 4), HasSubstr((pasta.caminho() / "vrt3.dll").string()));
    // Destino de outro tamanho não abre lista nenhuma.
    EXPECT_FALSE(regras.validaNomeHVL("BRASIL", 4).getSucesso());
    std::filesystem::create_directory(pasta.caminho() / "vrt1.dll");
    EXPECT_THROW_MSG(regras.validaEmpresaHVL("GLO"), HasSubstr((pasta.caminho() / "vrt1.dll").string()));
    EXPECT_FALSE(regras.validaEmpresaHVL("GL").getSucesso());
}

TEST_F(Listas, EdicaoPorLigacaoSimbolicaParaOutraPasta) {
    // A lista de verdade fica fora da pasta do programa, que só tem a ligação.
    std::filesystem::create_directory(pasta.caminho() / "compartilhada");
    auto alvo = pasta.gravar("compartilhada/empresas.txt", "GLO\n");
    std::error_code erro;
    std::filesystem::create_symlink(alvo, pasta.caminho() / "vrt1.dll", erro);
#ifdef _WIN32
    // Ligações no Windows pedem o modo de desenvolvedor (e o wine não as cria).
    if (erro) GTEST_SKIP() << "sem ligações simbólicas: " << erro.message();
#endif
    ASSERT_FALSE(erro) << erro.message();
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::Encontrado);
    // Regravado no lugar, na outra pasta.
    pasta.gravar("compartilhada/empresas.txt", "TAM\nAZU\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "GLO"), R::NaoEncontrado);
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "AZU"), R::Encontrado);
    // Trocado atomicamente na outra pasta.
    pasta.substituir("compartilhada/empresas.txt", "ONE\nAZU\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "TAM"), R::NaoEncontrado);
    EXPECT_EQ(listas.procurar(ListaReferencia::Empresas, "ONE"), R::Encontrado);
}

TEST_F(Listas, PastaDoProgramaRecriadaOuCriadaDepois) {
    // A pasta some e volta com outra lista: a vigia da pasta antiga não serve mais.
    pasta.gravar("vrt3.dll", "ARG\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Paises, "ARG"), R::Encontrado);
    std::filesystem::remove_all(pasta.caminho());
    EXPECT_EQ(listas.procurar(ListaReferencia::Paises, "ARG"), R::ListaAusente);
    std::filesystem::create_directory(pasta.caminho());
    pasta.gravar("vrt3.dll", "URY\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Paises, "URY"), R::Encontrado);
    pasta.substituir("vrt3.dll", "CHL\n");
    EXPECT_EQ(listas.procurar(ListaReferencia::Paises, "URY"), R::NaoEncontrado);

    // Pasta que ainda não existe quando as listas nascem.
    ListasReferencia antes(pasta.caminho() / "depois");
    EXPECT_EQ(antes.procurar(ListaReferencia::UnidadesFederacao, "SP"), R::ListaAusente);
    std::filesystem::create_directory(pasta.caminho() / "depois");
    pasta.gravar("depois/vrt2.dll", "SP\n");
    EXPECT_EQ(antes.procurar(ListaReferencia::UnidadesFederacao, "SP"), R::Encontrado);
}

}  // namespace
}  // namespace orbe::teste
