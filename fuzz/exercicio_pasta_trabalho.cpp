#include "fuzz/exercicio_pasta_trabalho.h"

#include <sys/resource.h>

#include <algorithm>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/erro.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::fuzz {

namespace {

// As primeiras linhas e colunas bastam: a leitura é a mesma linha a linha, e a execução
// só lê além disso numa pasta que passou pelo cabeçalho.
constexpr int kLinhasLidas = 12;
constexpr int kColunasLidas = 60;
constexpr int kPlanilhasCopiadas = 3;
constexpr int kErrosTolerados = 2;

[[noreturn]] void achado(const char* oQue, int linha, int coluna) {
    std::fprintf(stderr, "ACHADO: %s em %s\n", oQue, planilha::referenciaCelula(linha, coluna).c_str());
    std::abort();
}

// Devolve falso quando a célula não pôde ser lida.
bool lerCelula(planilha::PastaTrabalho& pasta, int linha, int coluna) {
    try {
        planilha::ValorCelula valor = pasta.valor(linha, coluna);
        std::string esperado = planilha::paraTexto(valor);
        std::string_view texto = pasta.texto(linha, coluna);
        // texto() é a conversão padrão do mesmo valor: divergir é dado corrompido.
        if (texto != esperado) achado("texto() diferente de paraTexto(valor())", linha, coluna);
        if (valor.tipo == planilha::ValorCelula::Tipo::Vazio && !texto.empty())
            achado("célula vazia com texto", linha, coluna);
        return true;
    } catch (const Erro&) {
        // Célula ilegível: a execução mostra o erro e para.
        return false;
    }
}

void lerPrimeirasLinhas(planilha::PastaTrabalho& pasta) {
    // A execução para no primeiro erro; aqui se segue um pouco além (a linha seguinte),
    // para ver se o leitor continua são depois de recusar, sem pagar 700 exceções.
    int erros = 0;
    for (int linha = 1; linha <= kLinhasLidas && erros < kErrosTolerados; ++linha) {
        for (int coluna = 1; coluna <= kColunasLidas; ++coluna) {
            if (!lerCelula(pasta, linha, coluna)) {
                ++erros;
                break;
            }
        }
    }
    // Voltar ao cabeçalho e a uma linha já passada, como o cabeçalho e o laço fazem, e ir
    // à última célula possível (a planilha inteira passa pelo leitor).
    lerCelula(pasta, 1, 1);
    lerCelula(pasta, 3, 2);
    lerCelula(pasta, planilha::kMaiorLinha, planilha::kMaiorColuna);
}

// Enquanto vive, a gravação de um arquivo além do limite falha com EFBIG (SIGXFSZ ignorado)
// em vez de encher o disco; depois, o processo volta ao que era (o libFuzzer grava o corpus).
class LimiteArquivosGravados {
public:
    LimiteArquivosGravados() {
        ::getrlimit(RLIMIT_FSIZE, &anterior_);
        struct sigaction ignorar {};
        ignorar.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignorar, &tratadorAnterior_);
        rlimit limite = anterior_;
        limite.rlim_cur = static_cast<rlim_t>(kMaiorArquivoGravado);
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) std::perror("setrlimit");
    }
    ~LimiteArquivosGravados() {
        ::setrlimit(RLIMIT_FSIZE, &anterior_);
        ::sigaction(SIGXFSZ, &tratadorAnterior_, nullptr);
    }
    LimiteArquivosGravados(const LimiteArquivosGravados&) = delete;
    LimiteArquivosGravados& operator=(const LimiteArquivosGravados&) = delete;

private:
    rlimit anterior_{};
    struct sigaction tratadorAnterior_ {};
};

void copiarPlanilhas(planilha::PastaTrabalho& pasta, int planilhas, const std::filesystem::path& pastaCsv) {
    LimiteArquivosGravados limite;
    for (int i = 1; i <= std::min(planilhas, kPlanilhasCopiadas); ++i) {
        try {
            pasta.salvarCsv(i, pastaCsv / ("copia" + std::to_string(i) + ".csv"));
        } catch (const Erro&) {
        }
    }
}

}  // namespace

void exercitarPastaTrabalho(const std::filesystem::path& arquivo, const std::filesystem::path& pastaCsv) {
    std::unique_ptr<planilha::PastaTrabalho> pasta;
    try {
        pasta = planilha::abrirPastaTrabalho(arquivo);
    } catch (const Erro& erro) {
        // A mensagem tem de nomear o arquivo: é o que o usuário vê.
        if (std::string_view(erro.what()).find(arquivo.filename().string()) == std::string_view::npos) {
            std::fprintf(stderr, "ACHADO: erro sem o nome do arquivo: %s\n", erro.what());
            std::abort();
        }
        return;
    }
    int planilhas = 0;
    try {
        planilhas = pasta->quantidadePlanilhas();
        for (int i = 1; i <= std::min(planilhas, 64); ++i) (void)pasta->nomePlanilha(i);
    } catch (const Erro&) {
        return;
    }
    lerPrimeirasLinhas(*pasta);
    copiarPlanilhas(*pasta, planilhas, pastaCsv);
}

}  // namespace orbe::fuzz
