// As formas do Windows da camada do sistema (só no Windows; rodam sob o wine no CI): a
// partilha de quem tem o arquivo aberto, travas, a troca de um arquivo que outro programa
// mantém aberto, a marca de vida dos temporários, nomes fora do windows-1252 e caminhos longos.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"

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

// A pasta de trabalho é lida partilhando tudo: aberta para edição no programa de planilhas ela
// continua legível, e enquanto a validação a lê o outro programa a abre para gravar e a salva
// (tira o original do nome e põe o novo); a leitura segue no conteúdo que abriu.
TEST(ArquivoLeituraWindows, LeituraPartilhaAEscritaEATrocaDoArquivo) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.xlsx";
    teste::escreverBytes(planilha, "PK antigo");
    std::error_code erro;
    {
        OutroPrograma planilhas(planilha, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(planilhas.aberto());
        sistema::ArquivoLeitura durante(planilha, erro);
        EXPECT_FALSE(erro) << sistema::motivoEmPortugues(erro);
    }
    sistema::ArquivoLeitura leitura(planilha, erro);
    ASSERT_FALSE(erro) << sistema::motivoEmPortugues(erro);
    {
        OutroPrograma gravador(planilha, GENERIC_READ | GENERIC_WRITE, kTudo);
        EXPECT_TRUE(gravador.aberto()) << ::GetLastError();
    }
    // Como o programa de planilhas salva: o original sai do nome, o novo entra.
    teste::escreverBytes(pasta / "salva.tmp", "PK novo");
    EXPECT_TRUE(::MoveFileExW(planilha.c_str(), (pasta / "copia de seguranca.xlk").c_str(), 0)) << ::GetLastError();
    EXPECT_TRUE(::MoveFileExW((pasta / "salva.tmp").c_str(), planilha.c_str(), 0)) << ::GetLastError();
    char lido[16] = {};
    EXPECT_EQ(std::string(lido, leitura.lerEm(0, lido, sizeof lido, erro)), "PK antigo");
    EXPECT_FALSE(erro);
    EXPECT_EQ(conteudo(planilha), "PK novo");
}

// Quem trava o arquivo (LockFileEx exclusivo, aqui do começo ao fim) o tem em uso, e isso vale
// mais que o arquivo de trava ao lado.
TEST(UsoDoArquivoWindows, TravaDeOutraAlcaValeMaisQueOArquivoDeTrava) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.ods";
    teste::escreverBytes(planilha, "PK");
    teste::escreverBytes(pasta / ".~lock.pesquisa.ods#", ",maria,estacao01,15.03.2020 10:30,x;");
    struct Trecho {
        const char* onde;
        DWORD inicio;
        DWORD tamanhoBaixo;
        DWORD tamanhoAlto;
    };
    // O arquivo inteiro, e um byte longe do conteúdo, como as travas de partilha dos programas
    // de escritório.
    for (const Trecho& t : {Trecho{"arquivo inteiro", 0, MAXDWORD, MAXDWORD}, Trecho{"um byte longe", 0x7FFFFFF0, 1, 0}}) {
        SCOPED_TRACE(t.onde);
        OutroPrograma outro(planilha, GENERIC_READ | GENERIC_WRITE, kTudo);
        ASSERT_TRUE(outro.aberto());
        OVERLAPPED onde{};
        onde.Offset = t.inicio;
        ASSERT_TRUE(::LockFileEx(outro.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, t.tamanhoBaixo,
                                 t.tamanhoAlto, &onde));
        EXPECT_EQ(sistema::usoDoArquivo(planilha).indicio, sistema::UsoArquivo::Indicio::Preso);
        EXPECT_EQ(sistema::usoDoArquivo(planilha).indicio, sistema::UsoArquivo::Indicio::Preso)
            << "a consulta não mexe na trava do outro";
    }
    const sistema::UsoArquivo uso = sistema::usoDoArquivo(planilha);
    EXPECT_EQ(uso.indicio, sistema::UsoArquivo::Indicio::ArquivoDeTrava);
    EXPECT_EQ(uso.autor.nome, "maria");
    EXPECT_EQ(uso.autor.computador, "estacao01");
}

// Duas consultas ao mesmo tempo (duas execuções de meses diferentes) não se acusam.
TEST(ArquivoEmUsoWindows, ConsultasSimultaneasNaoSeAcusam) {
    teste::PastaTemporaria pasta;
    const auto planilha = pasta / "pesquisa.xlsx";
    teste::escreverBytes(planilha, "PK");
    std::atomic<int> emUso{0};
    auto consultar = [&] {
        for (int i = 0; i < 2000; ++i) emUso += sistema::arquivoEmUso(planilha) ? 1 : 0;
    };
    std::thread outra(consultar);
    consultar();
    outra.join();
    EXPECT_EQ(emUso.load(), 0);
}

// O relatório aberto no navegador, a cópia CSV aberta na planilha: o Windows não deixa trocar
// o arquivo. O erro diz que está em uso por outro programa; o arquivo anterior e o temporário
// ficam no disco, e fechado o outro programa a troca vai.
TEST(ArquivoTemporarioWindows, DestinoAbertoPorOutroProgramaEmUsoENadaSePerde) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "SBGRhvl032020.html";
    teste::escreverBytes(destino, "antigo");
    std::error_code erro;
    sistema::ArquivoTemporario novo(pasta / "novo.tmp", erro);
    ASSERT_FALSE(erro) << erro.message();
    ASSERT_FALSE(novo.escrever("novo"));
    {
        OutroPrograma navegador(destino, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(navegador.aberto());
        EXPECT_EQ(novo.substituir(destino), sistema::FalhaArquivo::emUso);
        EXPECT_EQ(conteudo(destino), "antigo");
        EXPECT_EQ(conteudo(pasta / "novo.tmp"), "novo");
    }
    ASSERT_FALSE(novo.substituir(destino));
    EXPECT_EQ(conteudo(destino), "novo");
    EXPECT_FALSE(fs::exists(pasta / "novo.tmp"));
}

// A gravação atômica inteira sobre um arquivo aberto por outro programa: falha dizendo qual e
// por quê, o anterior fica e nenhum temporário sobra na pasta.
TEST(ArquivoTemporarioWindows, GravacaoAtomicaSobreArquivoAbertoNaoDeixaTemporario) {
    teste::PastaTemporaria pasta;
    const auto copia = pasta / "SBGR_2020_ 03_RESULTADOVRT.csv";
    teste::escreverBytes(copia, "a,b\r\n");
    OutroPrograma planilhas(copia, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(planilhas.aberto());
    try {
        gravarArquivoAtomico(copia, "c,d\r\n");
        ADD_FAILURE() << "devia lançar";
    } catch (const Erro& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o arquivo \"" + sistema::utf8DoCaminho(copia) +
                                             "\": o arquivo está em uso por outro programa.");
    }
    planilhas.fechar();
    EXPECT_EQ(conteudo(copia), "a,b\r\n");
    EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::wstring>{copia.filename().native()});
}

// A marca de vida do temporário não atrapalha quem o grava pelo nome (a biblioteca da
// exportação); a limpeza deixa o vivo e apaga o abandonado.
TEST(ArquivoTemporarioWindows, VivoFicaAbandonadoSaiEOutraAlcaGravaNele) {
    teste::PastaTemporaria pasta;
    std::error_code erro;
    sistema::ArquivoTemporario vivo(pasta / ".vivo.orbe.tmp", erro);
    ASSERT_FALSE(erro);
    {
        OutroPrograma biblioteca(vivo.caminho(), GENERIC_READ | GENERIC_WRITE, kTudo);
        ASSERT_TRUE(biblioteca.aberto());
        DWORD escritos = 0;
        EXPECT_TRUE(::WriteFile(biblioteca.get(), "PK\x03\x04", 4, &escritos, nullptr));
    }
    EXPECT_FALSE(sistema::removerTemporarioAbandonado(vivo.caminho()));
    EXPECT_TRUE(fs::exists(vivo.caminho()));
    teste::escreverBytes(pasta / ".morto.orbe.tmp", "sobra");
    EXPECT_TRUE(sistema::removerTemporarioAbandonado(pasta / ".morto.orbe.tmp"));
    EXPECT_FALSE(fs::exists(pasta / ".morto.orbe.tmp"));
    ASSERT_FALSE(vivo.escrever("!"));
    ASSERT_FALSE(vivo.substituir(pasta / "exportacao.xlsx"));
    EXPECT_EQ(conteudo(pasta / "exportacao.xlsx"), std::string("PK\x03\x04!"));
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
    std::error_code erro;
    {
        sistema::ArquivoTemporario temporario(pastaLonga / "novo.tmp", erro);
        ASSERT_FALSE(erro) << sistema::motivoEmPortugues(erro);
        ASSERT_FALSE(temporario.escrever("abc"));
        ASSERT_FALSE(temporario.substituir(arquivo));
    }
    EXPECT_EQ(conteudo(arquivo), "abc");
    EXPECT_TRUE(sistema::identidadeArquivo(arquivo).has_value());
    EXPECT_NO_THROW(sistema::horaGravacaoUtc(arquivo));
    EXPECT_FALSE(sistema::arquivoEmUso(arquivo));
    sistema::TravaExclusiva trava(pastaLonga / ".SBGR202003.vrt.trava", erro);
    EXPECT_TRUE(trava.tomada()) << sistema::motivoEmPortugues(erro);
    // Limpeza pelo prefixo (o remove_all da biblioteca padrão pararia no MAX_PATH).
    ::DeleteFileW((longo + L"\\SBGR202003.vrt").c_str());
    for (int i = 11; i >= 0; --i) {
        ::RemoveDirectoryW(longo.c_str());
        longo.resize(longo.rfind(L'\\'));
    }
}

// Os códigos do Windows que chegam crus (da biblioteca padrão) saem no mesmo vocabulário.
TEST(MotivoWindows, ErrosDoWindowsEmPortugues) {
    struct Caso {
        DWORD codigo;
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {ERROR_FILE_NOT_FOUND, "arquivo ou pasta não encontrado"},
        {ERROR_PATH_NOT_FOUND, "arquivo ou pasta não encontrado"},
        {ERROR_ACCESS_DENIED, "permissão negada"},
        {ERROR_SHARING_VIOLATION, "o arquivo está em uso"},
        {ERROR_LOCK_VIOLATION, "o arquivo está em uso"},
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
