#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "apoio_regras.h"
#include "base/erro.h"
#include "rules/boHVL_C.h"

namespace orbe::teste {
namespace {

using ::testing::HasSubstr;

class ArquivosDaPastaDeTrabalho : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    TboHVLConcessionaria regras{pasta.caminho(), kHoje};
};

TEST_F(ArquivosDaPastaDeTrabalho, Md5DeConteudosConhecidos) {
    struct Caso {
        std::string nome;
        std::string conteudo;
        std::string md5;
    };
    const std::vector<Caso> casos = {
        {"vazio", "", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
        // Maior que um bloco de leitura, com bytes altos e nulos.
        {"um milhão de a", std::string(1'000'000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto arquivo = pasta.gravar("pesquisa.xlsx", c.conteudo);
        EXPECT_EQ(regras.MD5(arquivo), c.md5);
    }
    // Um byte a mais muda o resumo.
    auto arquivo = pasta.gravar("pesquisa.xlsx", std::string("abc\0", 4));
    EXPECT_NE(regras.MD5(arquivo), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(ArquivosDaPastaDeTrabalho, Md5DeArquivoQueNaoSeLeLancaErroComONome) {
    for (const std::string nome : {"sumiu.xlsx", "pasta.xlsx"}) {
        SCOPED_TRACE(nome);
        if (nome == "pasta.xlsx") std::filesystem::create_directory(pasta.caminho() / nome);
        EXPECT_THROW_MSG(regras.MD5(pasta.caminho() / nome), HasSubstr((pasta.caminho() / nome).string()));
    }
}

TEST_F(ArquivosDaPastaDeTrabalho, EmUsoAusenteOuLivre) {
    EXPECT_FALSE(regras.IsOpen(pasta.caminho() / "nao_existe.xlsx"));
    auto livre = pasta.gravar("livre.xlsx", "x");
    EXPECT_FALSE(regras.IsOpen(livre));
    // O teste não deixa o arquivo preso.
    EXPECT_FALSE(regras.IsOpen(livre));
}

TEST_F(ArquivosDaPastaDeTrabalho, EmUsoComArquivoDeTravaAoLado) {
    auto arquivo = pasta.gravar("pesquisa.xlsx", "x");
    auto trava = pasta.gravar(".~lock.pesquisa.xlsx#", "");
    EXPECT_TRUE(regras.IsOpen(arquivo));
    std::filesystem::remove(trava);
    EXPECT_FALSE(regras.IsOpen(arquivo));
    pasta.gravar("~$pesquisa.xlsx", "");
    EXPECT_TRUE(regras.IsOpen(arquivo));
}

#ifndef _WIN32
// Travas POSIX (as do Windows: tests/base/sistema_windows_test.cpp).
// Descritor que se fecha sozinho.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int get() const { return fd_; }
    void fechar() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST_F(ArquivosDaPastaDeTrabalho, EmUsoComTravaDeOutroProcesso) {
    auto arquivo = pasta.gravar("pesquisa.xlsx", "conteudo");
    int pronto[2];
    int fim[2];
    ASSERT_EQ(::pipe(pronto), 0);
    ASSERT_EQ(::pipe(fim), 0);
    pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::close(pronto[0]);
        ::close(fim[1]);
        int fd = ::open(arquivo.c_str(), O_RDWR);
        struct flock trava {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &trava) == 0) ? '1' : '0';
        (void)!::write(pronto[1], &ok, 1);
        char c;
        (void)!::read(fim[0], &c, 1);  // espera o pai fechar
        ::_exit(0);
    }
    Descritor lePronto(pronto[0]);
    Descritor escreveFim(fim[1]);
    ::close(pronto[1]);
    ::close(fim[0]);
    char ok = '0';
    ASSERT_EQ(::read(lePronto.get(), &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(regras.IsOpen(arquivo));
    escreveFim.fechar();
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    EXPECT_FALSE(regras.IsOpen(arquivo));
}

TEST_F(ArquivosDaPastaDeTrabalho, EmUsoComTravaOfdOuFlock) {
    auto arquivo = pasta.gravar("pesquisa.xlsx", "conteudo");
    {
        Descritor fd(::open(arquivo.c_str(), O_RDWR));
        ASSERT_GE(fd.get(), 0);
        struct flock trava {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd.get(), F_OFD_SETLK, &trava), 0);
        EXPECT_TRUE(regras.IsOpen(arquivo));
    }
    EXPECT_FALSE(regras.IsOpen(arquivo));
    {
        Descritor fd(::open(arquivo.c_str(), O_RDONLY));
        ASSERT_GE(fd.get(), 0);
        ASSERT_EQ(::flock(fd.get(), LOCK_EX), 0);
        EXPECT_TRUE(regras.IsOpen(arquivo));
    }
    EXPECT_FALSE(regras.IsOpen(arquivo));
}

#endif  // _WIN32

}  // namespace
}  // namespace orbe::teste
