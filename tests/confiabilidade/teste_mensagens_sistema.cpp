// O que o orbe-validar diz quando o problema é do sistema de arquivos: uma pasta ou um soquete
// no lugar da planilha, uma pasta do programa que não existe, uma cópia CSV protegida contra
// alterações, um nome longo demais. Cada mensagem diz o que há de errado, em português, e
// nomeia o caminho; nada é gravado.

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../base/pasta_temporaria.h"
#include "../run/apoio_execucao.h"
#include "../run/planilha_xlsx_teste.h"
#include "processo_filho.h"

namespace orbe::teste {
namespace {

namespace fs = std::filesystem;

// Um soquete de verdade no caminho, enquanto o objeto vive.
class Soquete {
public:
    explicit Soquete(const fs::path& caminho) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        std::strncpy(endereco.sun_path, caminho.c_str(), sizeof endereco.sun_path - 1);
        criado_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
    }
    ~Soquete() {
        if (fd_ >= 0) ::close(fd_);
    }
    Soquete(const Soquete&) = delete;
    Soquete& operator=(const Soquete&) = delete;
    bool criado() const { return criado_; }

private:
    int fd_ = -1;
    bool criado_ = false;
};

// O atributo imutável (chattr +i), que nem o superusuário atravessa; tirado ao fim.
class Imutavel {
public:
    explicit Imutavel(const fs::path& arquivo) : arquivo_(arquivo) { aplicado_ = mudar(true); }
    ~Imutavel() {
        if (aplicado_) mudar(false);
    }
    Imutavel(const Imutavel&) = delete;
    Imutavel& operator=(const Imutavel&) = delete;
    bool aplicado() const { return aplicado_; }

private:
    bool mudar(bool ligar) {
        const int fd = ::open(arquivo_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int atributos = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &atributos) == 0;
        atributos = ligar ? (atributos | FS_IMMUTABLE_FL) : (atributos & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &atributos) == 0;
        ::close(fd);
        return ok;
    }
    fs::path arquivo_;
    bool aplicado_ = false;
};

// A libxlsxwriter não aceita nomes de planilha com mais de 31 caracteres; outros programas
// aceitam. O nome "Plan2" é trocado direto na parte xl/workbook.xml do pacote.
void renomearSegundaPlanilha(const fs::path& xlsx, const std::string& nome) {
    int erro = 0;
    zip_t* z = zip_open(xlsx.c_str(), 0, &erro);
    ASSERT_NE(z, nullptr);
    zip_file_t* parte = zip_fopen(z, "xl/workbook.xml", 0);
    ASSERT_NE(parte, nullptr);
    std::string xml;
    char bloco[4096];
    for (zip_int64_t n; (n = zip_fread(parte, bloco, sizeof bloco)) > 0;) xml.append(bloco, static_cast<std::size_t>(n));
    zip_fclose(parte);
    const auto p = xml.find("name=\"Plan2\"");
    ASSERT_NE(p, std::string::npos) << xml;
    xml.replace(p, 12, "name=\"" + nome + "\"");
    // O buffer precisa viver até o zip_close.
    zip_source_t* fonte = zip_source_buffer(z, xml.data(), xml.size(), 0);
    ASSERT_GE(zip_file_add(z, "xl/workbook.xml", fonte, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

bool textoDoSistemaEmIngles(const std::string& texto) {
    for (const char* termo : {"File name", "No such", "Errno", "Operation", "Permission", "too long", "Is a "})
        if (texto.find(termo) != std::string::npos) return true;
    return false;
}

struct Caso {
    const char* nome;
    int codigoSaida;
    // Prepara o caso e devolve o trecho esperado no stderr; vazio pula o caso.
    std::function<std::string(const fs::path& programa, fs::path& planilha, std::vector<std::string>& argumentos)>
        preparar;
};

TEST(MensagemDoSistema, CadaFalhaDizOQueHaDeErradoEmPortugues) {
    PastaTemporaria planilhas;
    gravarXlsx(planilhas / "pesquisa.xlsx",
               {{"Pesquisa", {cabecalhoClasse(5), linhaValida(5)}}, {"Plan2", {{"a"}}}});
    const std::string nomeLongo(255, 'P');  // o maior nome que a cópia aceita: com ".csv", 259 bytes
    std::vector<std::unique_ptr<Soquete>> soquetes;
    std::vector<std::unique_ptr<Imutavel>> imutaveis;
    const Caso casos[] = {
        {"pasta no lugar da planilha", 2,
         [](const fs::path&, fs::path& planilha, auto&) {
             planilha = planilha.parent_path() / "pasta.xlsx";
             fs::create_directory(planilha);
             return "Não foi possível ler o arquivo \"" + planilha.string() + "\": o caminho é uma pasta.";
         }},
        {"soquete no lugar da planilha", 2,
         [&](const fs::path&, fs::path& planilha, auto&) {
             planilha = planilha.parent_path() / "soquete.xlsx";
             soquetes.push_back(std::make_unique<Soquete>(planilha));
             if (!soquetes.back()->criado()) return std::string();
             return "Não foi possível ler o arquivo \"" + planilha.string() +
                    "\": o caminho é um soquete, não um arquivo.";
         }},
        {"pasta do programa que não existe", 64,
         [](const fs::path& programa, fs::path&, std::vector<std::string>& argumentos) {
             argumentos[1] = (programa / "nao_existe").string();
             return "A pasta do programa \"" + argumentos[1] + "\" não existe.";
         }},
        {"pasta do programa que é um arquivo", 64,
         [](const fs::path& programa, fs::path&, std::vector<std::string>& argumentos) {
             argumentos[1] = (programa / "vrt.dll").string();
             return "A pasta do programa \"" + argumentos[1] + "\" não é uma pasta.";
         }},
        {"cópia CSV protegida contra alterações", 2,
         [&](const fs::path& programa, fs::path&, auto&) {
             escreverBytes(programa / "Plan2.csv", "anterior\r\n");
             imutaveis.push_back(std::make_unique<Imutavel>(programa / "Plan2.csv"));
             if (!imutaveis.back()->aplicado()) return std::string();
             return "Não foi possível gravar o arquivo \"" + (programa / "Plan2.csv").string() +
                    "\": o arquivo está protegido contra alterações.";
         }},
        {"nome de planilha que dá um nome de arquivo longo demais", 2,
         [&](const fs::path& programa, fs::path& planilha, auto&) {
             planilha = planilha.parent_path() / "nome_longo.xlsx";
             fs::copy_file(planilhas / "pesquisa.xlsx", planilha, fs::copy_options::overwrite_existing);
             renomearSegundaPlanilha(planilha, nomeLongo);
             return "Não foi possível gravar o arquivo \"" + (programa / (nomeLongo + ".csv")).string() +
                    "\": nome de arquivo longo demais.";
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria pasta;
        escreverListas(pasta.caminho());
        escreverBytes(pasta / "vrt.dll", "SBGR\r\n");
        fs::path planilha = planilhas / "pesquisa.xlsx";
        std::vector<std::string> argumentos = {"--pasta", pasta.caminho().string(), "--mes", "03/2020"};
        const std::string esperado = caso.preparar(pasta.caminho(), planilha, argumentos);
        if (esperado.empty()) {
            ADD_FAILURE() << "o sistema não deixou preparar o caso";
            continue;
        }
        const auto antes = conteudoDaPasta(pasta.caminho());
        argumentos.insert(argumentos.begin(), ORBE_VALIDAR);
        argumentos.push_back(planilha.string());

        ResultadoFilho r = rodarPrograma(argumentos, LimitesFilho{comSanitizadores() ? 60 : 10, 0, 60});

        EXPECT_EQ(r.codigoSaida, caso.codigoSaida) << r.descricao();
        EXPECT_NE(r.erros.find(esperado), std::string::npos) << "esperado: " << esperado << "\nstderr: " << r.erros;
        EXPECT_FALSE(textoDoSistemaEmIngles(r.erros)) << r.erros;
        EXPECT_EQ(r.erros.find("aberta em outro programa"), std::string::npos) << r.erros;
        EXPECT_EQ(conteudoDaPasta(pasta.caminho()), antes) << "gravou algo";
        imutaveis.clear();
    }
}

}  // namespace
}  // namespace orbe::teste
