// As formas do Windows da camada do sistema (só no Windows; rodam sob o wine no CI): a
// partilha de quem tem o arquivo aberto, travas de intervalo, a troca de um arquivo que outro
// programa mantém aberto, nomes fora do windows-1252 e caminhos longos.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "pasta_temporaria.h"

namespace {

using namespace orbe;
namespace fs = std::filesystem;

// A alça de "outro programa" que o teste segura.
class OutroPrograma {
public:
    OutroPrograma(const fs::path& caminho, DWORD acesso, DWORD partilha)
        : h_(::CreateFileW(caminho.c_str(), acesso, partilha, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr)) {}
    OutroPrograma(const OutroPrograma&) = delete;
    OutroPrograma& operator=(const OutroPrograma&) = delete;
    ~OutroPrograma() { fechar(); }
    bool aberto() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    void fechar() {
        if (aberto()) ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

constexpr DWORD kTudo = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string conteudo(const fs::path& caminho) {
    std::string bytes;
    const auto erro = sistema::lerConteudo(caminho, bytes);
    return erro ? "(erro: " + sistema::motivoEmPortugues(erro) + ")" : bytes;
}

std::vector<std::wstring> nomesNaPasta(const fs::path& pasta) {
    std::vector<std::wstring> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().native());
    return nomes;
}

TEST(ArquivoEmUsoWindows, PelaPartilhaDeQuemOTemAberto) {
    struct Caso {
        const char* quem;
        DWORD acesso;
        DWORD partilha;
        bool emUso;
    };
    const std::vector<Caso> casos = {
        {"leitor de passagem que partilha tudo (antivírus, indexação)", GENERIC_READ, kTudo, false},
        {"planilha aberta para edição: lê e grava, partilha só a leitura", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ, true},
        {"aberto sem partilha nenhuma", GENERIC_READ, 0, true},
        {"aberto para leitura negando a escrita", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, true},
    };
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.xlsx";
    teste::escreverBytes(planilha, "PK");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quem);
        OutroPrograma outro(planilha, c.acesso, c.partilha);
        ASSERT_TRUE(outro.aberto());
        EXPECT_EQ(sistema::arquivoEmUso(planilha), c.emUso);
        outro.fechar();
        EXPECT_FALSE(sistema::arquivoEmUso(planilha));
    }
}

TEST(ArquivoEmUsoWindows, TravaDeIntervaloDeOutraAlca) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.ods";
    teste::escreverBytes(planilha, "PK");
    OutroPrograma outro(planilha, GENERIC_READ | GENERIC_WRITE, kTudo);
    ASSERT_TRUE(outro.aberto());
    // Um byte longe do conteúdo, como as travas de partilha dos programas de escritório.
    OVERLAPPED onde{};
    onde.Offset = 0x7FFFFFF0;
    ASSERT_TRUE(::LockFileEx(outro.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &onde));
    EXPECT_TRUE(sistema::arquivoEmUso(planilha));
    EXPECT_TRUE(sistema::arquivoEmUso(planilha)) << "a prova não solta a trava do outro";
    ASSERT_TRUE(::UnlockFileEx(outro.get(), 0, 1, 0, &onde));
    EXPECT_FALSE(sistema::arquivoEmUso(planilha));
}

// O relatório aberto no navegador, a cópia CSV aberta na planilha: o Windows não deixa trocar
// o arquivo. A mensagem diz qual é e o que fazer; o arquivo anterior e o novo ficam no disco.
TEST(SubstituirArquivoWindows, DestinoAbertoPorOutroProgramaDaMensagemClaraENadaSePerde) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "SBGRhvl032020.html";
    const auto novo = pasta / "novo.tmp";
    teste::escreverBytes(destino, "antigo");
    teste::escreverBytes(novo, "novo");
    {
        OutroPrograma navegador(destino, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(navegador.aberto());
        try {
            sistema::substituirArquivo(novo, destino);
            ADD_FAILURE() << "devia lançar";
        } catch (const Erro& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(sistema::utf8DoCaminho(destino)), std::string::npos) << m;
            EXPECT_NE(m.find("aberto em outro programa"), std::string::npos) << m;
        }
        EXPECT_EQ(conteudo(destino), "antigo");
        EXPECT_EQ(conteudo(novo), "novo");
    }
    sistema::substituirArquivo(novo, destino);
    EXPECT_EQ(conteudo(destino), "novo");
    EXPECT_FALSE(fs::exists(novo));
}

// A gravação atômica inteira sobre um arquivo aberto por outro programa: falha com o nome,
// o anterior fica e nenhum temporário sobra na pasta.
TEST(SubstituirArquivoWindows, GravacaoAtomicaSobreArquivoAbertoNaoDeixaTemporario) {
    teste::PastaTemporaria pasta;
    const auto copia = pasta / "SBGR_2020_ 03_RESULTADOVRT.csv";
    teste::escreverBytes(copia, "a,b\r\n");
    OutroPrograma planilhas(copia, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(planilhas.aberto());
    try {
        gravarArquivoAtomico(copia, "c,d\r\n");
        ADD_FAILURE() << "devia lançar";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find(sistema::utf8DoCaminho(copia)), std::string::npos) << e.what();
    }
    planilhas.fechar();
    EXPECT_EQ(conteudo(copia), "a,b\r\n");
    EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::wstring>{copia.filename().native()});
}

// Nomes fora do windows-1252 chegam ao disco em UTF-16 e voltam em UTF-8, sem "?".
TEST(CaminhosWindows, NomesForaDoWindows1252) {
    teste::PastaTemporaria pasta;
    const std::string nomeUtf8 = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC.vrt";  // Łódź 東京.vrt
    const fs::path arquivo = pasta.caminho() / sistema::caminhoDeUtf8(nomeUtf8);
    EXPECT_EQ(arquivo.filename().native(), L"\u0141\u00F3d\u017A \u6771\u4EAC.vrt");
    EXPECT_EQ(sistema::utf8DoCaminho(arquivo.filename()), nomeUtf8);
    gravarArquivoAtomico(arquivo, "conteudo");
    EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::wstring>{L"\u0141\u00F3d\u017A \u6771\u4EAC.vrt"});
    EXPECT_EQ(conteudo(arquivo), "conteudo");
    EXPECT_TRUE(sistema::identidadeArquivo(arquivo).has_value());
    EXPECT_FALSE(sistema::arquivoEmUso(arquivo));
}

// Mais de MAX_PATH (260) caracteres: a pasta de rede de um usuário com nomes compridos.
TEST(CaminhosWindows, CaminhoMaisLongoQueMaxPath) {
    teste::PastaTemporaria pasta;
    std::wstring longo = L"\\\\?\\" + fs::absolute(pasta.caminho()).native();
    for (int i = 0; i < 12; ++i) {
        longo += L"\\subpasta_com_nome_bem_comprido_" + std::to_wstring(i);
        ASSERT_TRUE(::CreateDirectoryW(longo.c_str(), nullptr)) << ::GetLastError();
    }
    const fs::path pastaLonga(longo.substr(4));  // sem o prefixo: a camada do sistema o põe
    ASSERT_GT(pastaLonga.native().size(), 300u);
    const fs::path arquivo = pastaLonga / "SBGR202003.vrt";
    EXPECT_FALSE(sistema::gravarNovoSincronizado(pastaLonga / "novo.tmp", "abc"));
    sistema::substituirArquivo(pastaLonga / "novo.tmp", arquivo);
    EXPECT_EQ(conteudo(arquivo), "abc");
    EXPECT_TRUE(sistema::identidadeArquivo(arquivo).has_value());
    EXPECT_NO_THROW(sistema::horaGravacaoUtc(arquivo));
    EXPECT_FALSE(sistema::arquivoEmUso(arquivo));
    // Limpeza pelo prefixo (o remove_all da biblioteca padrão pararia no MAX_PATH).
    ::DeleteFileW((longo + L"\\SBGR202003.vrt").c_str());
    for (int i = 11; i >= 0; --i) {
        ::RemoveDirectoryW(longo.c_str());
        longo.resize(longo.rfind(L'\\'));
    }
}

TEST(MotivoWindows, ErrosDoWindowsEmPortugues) {
    struct Caso {
        DWORD codigo;
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {ERROR_FILE_NOT_FOUND, "arquivo ou pasta não encontrado"},
        {ERROR_PATH_NOT_FOUND, "arquivo ou pasta não encontrado"},
        {ERROR_ACCESS_DENIED, "permissão negada"},
        {ERROR_SHARING_VIOLATION, "o arquivo está aberto em outro programa"},
        {ERROR_LOCK_VIOLATION, "o arquivo está aberto em outro programa"},
        {ERROR_DISK_FULL, "não há espaço no disco"},
        {ERROR_FILE_EXISTS, "o arquivo já existe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(sistema::motivoEmPortugues(std::error_code(static_cast<int>(c.codigo), std::system_category())),
                  c.motivo);
    }
}

}  // namespace
