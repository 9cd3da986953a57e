#include "rules/lista_codigos.h"

#include <string>
#include <utility>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/texto_util.h"

namespace orbe {

namespace {

constexpr std::size_t kTamanhoCodigo = 3;

// Códigos têm no máximo três bytes: cabem num inteiro junto com o tamanho, e a consulta
// não precisa alocar.
std::optional<std::uint32_t> chaveDoCodigo(std::string_view codigo) {
    if (codigo.size() > kTamanhoCodigo) return std::nullopt;
    std::uint32_t chave = static_cast<std::uint32_t>(codigo.size()) << 24;
    for (std::size_t k = 0; k < codigo.size(); ++k) {
        chave |= static_cast<std::uint32_t>(static_cast<unsigned char>(codigo[k])) << (16 - 8 * k);
    }
    return chave;
}

std::string_view codigoDaLinha(std::string_view linha, FormaCodigo forma) {
    std::string_view inicio = linha.substr(0, kTamanhoCodigo);
    return forma == FormaCodigo::Aparada ? aparar(inicio) : inicio;
}

}  // namespace

ListaCodigos::ListaCodigos(std::filesystem::path arquivo, FormaCodigo forma)
    : arquivo_(std::move(arquivo)), forma_(forma) {}

ResultadoConsulta ListaCodigos::procurar(std::string_view codigo) {
    if (conferir_) conferirArquivo();
    return consultar(codigo);
}

bool ListaCodigos::mudouNoDisco() const {
    const std::optional<sistema::Identidade> identidade = sistema::identidadeArquivo(arquivo_);
    return identidade.has_value() == ausente_ || (identidade && identidade != carregada_);
}

void ListaCodigos::atualizar() {
    if (!conferir_) return;
    falhaLeitura_.clear();
    try {
        conferirArquivo();
    } catch (const Erro& e) {
        falhaLeitura_ = e.what();
    }
}

ResultadoConsulta ListaCodigos::consultar(std::string_view codigo) const {
    if (!falhaLeitura_.empty() && conferir_) throw Erro(falhaLeitura_);
    if (ausente_) return ResultadoConsulta::ListaAusente;
    std::optional<std::uint32_t> chave = chaveDoCodigo(codigo);
    if (chave && codigos_.contains(*chave)) return ResultadoConsulta::Encontrado;
    return ResultadoConsulta::NaoEncontrado;
}

void ListaCodigos::conferirArquivo() {
    std::optional<sistema::Identidade> identidade = sistema::identidadeArquivo(arquivo_);
    if (!identidade) {
        carregada_.reset();
        codigos_.clear();
    } else if (carregada_ != identidade) {
        carregar(*identidade);  // se lançar, continua marcada para conferir
    }
    ausente_ = !identidade;
    conferir_ = false;
}

void ListaCodigos::carregar(const sistema::Identidade& identidade) {
    // A identidade é tomada antes da leitura: se o arquivo mudar no meio, a próxima
    // consulta vê outra identidade e lê de novo.
    carregada_.reset();
    // Linha a linha, com limite de tamanho: um arquivo enorme (ou uma ligação para um
    // dispositivo) não toma a memória; só os códigos distintos ficam.
    std::unordered_set<std::uint32_t> novos;
    paraCadaLinha(
        arquivo_,
        [&](std::string_view linha) {
            if (auto chave = chaveDoCodigo(codigoDaLinha(linha, forma_))) novos.insert(*chave);
        },
        kLimiteLista);
    codigos_ = std::move(novos);
    carregada_ = identidade;
}

}  // namespace orbe
