// A parte da camada do sistema que é igual nos dois sistemas, escrita sobre as chamadas que
// cada um implementa no seu arquivo (base/sistema.cpp, base/sistema_windows.cpp).

#include <memory>

#include "base/arquivo_trava.h"
#include "base/sistema.h"
#include "base/sistema_proprio.h"

namespace orbe::sistema {

namespace {

constexpr std::size_t kBloco = 65536;

// Os pedaços do arquivo aberto até o fim; passar de `limite` bytes (o arquivo cresceu durante
// a leitura) para com file_too_large.
std::error_code lerAteOFim(const ArquivoLeitura& arquivo, const std::function<void(std::string_view)>& aoLer,
                           std::uint64_t limite) {
    const auto bloco = std::make_unique<char[]>(kBloco);
    for (std::uint64_t posicao = 0;;) {
        std::error_code erro;
        const std::size_t lidos = arquivo.lerEm(posicao, bloco.get(), kBloco, erro);
        if (erro) return erro;
        if (lidos == 0) return {};
        posicao += lidos;
        if (posicao > limite) return std::make_error_code(std::errc::file_too_large);
        aoLer(std::string_view(bloco.get(), lidos));
    }
}

// Abre só um arquivo comum e recusa logo o que passa do limite.
std::error_code abrirParaLer(const std::filesystem::path& caminho, std::optional<ArquivoLeitura>& arquivo,
                             std::uint64_t limite, Sonda* sonda) {
    std::error_code erro;
    arquivo.emplace(caminho, erro, sonda);
    if (erro) return erro;
    std::uint64_t tamanho = 0;
    if ((erro = arquivo->tamanho(tamanho))) return erro;
    if (tamanho > limite) return std::make_error_code(std::errc::file_too_large);
    return {};
}

}  // namespace

UsoArquivo usoDoArquivo(const std::filesystem::path& caminho, Sonda* sonda) {
    UsoArquivo uso;
    // Uma ligação para nada é um arquivo que não existe.
    if (sondar(sonda, Operacao::consultar, caminho) || !existe(caminho)) return uso;
    if (proprio::presoPorOutro(caminho, sonda)) {
        uso.indicio = UsoArquivo::Indicio::Preso;
        return uso;
    }
    procurarArquivoDeTrava(caminho, uso);
    return uso;
}

bool arquivoEmUso(const std::filesystem::path& caminho, Sonda* sonda) { return usoDoArquivo(caminho, sonda).emUso(); }

bool ehArquivoEspecial(std::error_code erro) {
    return erro == FalhaArquivo::soquete || erro == FalhaArquivo::canal || erro == FalhaArquivo::dispositivo;
}

std::error_code conferirArquivoComum(const std::filesystem::path& caminho) {
    std::error_code erro;
    const ArquivoLeitura arquivo(caminho, erro);
    return erro;
}

std::error_code ArquivoLeitura::lerDoInicio(const std::function<void(std::string_view)>& aoLer) const {
    if (!estado_) return std::make_error_code(std::errc::bad_file_descriptor);
    return lerAteOFim(*this, aoLer, kSemLimite);
}

std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida, std::uint64_t limite,
                            Sonda* sonda) {
    saida.clear();
    std::optional<ArquivoLeitura> arquivo;
    if (const auto erro = abrirParaLer(caminho, arquivo, limite, sonda)) return erro;
    std::uint64_t tamanho = 0;
    if (!arquivo->tamanho(tamanho)) saida.reserve(static_cast<std::size_t>(tamanho));
    const auto erro = lerAteOFim(*arquivo, [&saida](std::string_view pedaco) { saida += pedaco; }, limite);
    if (erro) std::string().swap(saida);
    return erro;
}

std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer, std::uint64_t limite,
                             Sonda* sonda) {
    std::optional<ArquivoLeitura> arquivo;
    if (const auto erro = abrirParaLer(caminho, arquivo, limite, sonda)) return erro;
    return lerAteOFim(*arquivo, aoLer, limite);
}

bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto ia = identidadeArquivo(a);
    const auto ib = identidadeArquivo(b);
    return ia && ib && ia->dispositivo == ib->dispositivo && ia->inode == ib->inode;
}

}  // namespace orbe::sistema
