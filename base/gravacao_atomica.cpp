#include "base/gravacao_atomica.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include "base/erro.h"
#include "base/nomes_arquivos.h"

namespace orbe {

namespace {

constexpr std::size_t kBloco = 64 * 1024;

// Mistura de bits (splitmix64): nomes bem diferentes a cada tentativa.
std::uint64_t misturar(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// O relógio e o endereço do objeto bastam: a criação exclusiva e as novas tentativas
// garantem que nenhum arquivo existente seja tomado.
std::uint64_t sorteio(const void* quem, int tentativa) {
    const auto tique = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto agora = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return misturar(tique ^ misturar(agora) ^ reinterpret_cast<std::uintptr_t>(quem) ^
                    static_cast<std::uint64_t>(tentativa) << 56);
}

}  // namespace

namespace {

int removerAbandonados(const std::filesystem::path& pasta, const std::function<bool(std::string_view)>& doPrograma,
                       sistema::Sonda* sonda) {
    std::vector<std::filesystem::path> itens, candidatos;
    (void)sistema::listarPasta(pasta, itens, sonda);
    for (const auto& item : itens) {
        const std::u8string nome = item.filename().u8string();
        if (doPrograma(std::string_view(reinterpret_cast<const char*>(nome.data()), nome.size())))
            candidatos.push_back(item);
    }
    int removidos = 0;
    for (const auto& caminho : candidatos)
        if (sistema::removerTemporarioAbandonado(caminho)) ++removidos;
    return removidos;
}

// ".NOME.xlsx.<16 hexadecimais>.orbe.tmp": o nome de agora, com o destino terminado em `terminacao`.
bool ehTemporarioAtualDe(std::string_view nome, std::string_view terminacao) {
    constexpr std::string_view kSufixo = ".orbe.tmp";
    constexpr std::size_t kSorteio = 16;
    if (!nome.ends_with(kSufixo) || !nomes::ehTemporario(nome) || nome.size() < kSufixo.size() + kSorteio + 2)
        return false;
    std::string destino(nome.substr(1, nome.size() - kSufixo.size() - kSorteio - 2));
    std::transform(destino.begin(), destino.end(), destino.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return destino.ends_with(terminacao);
}

}  // namespace

int removerTemporariosAbandonados(const std::filesystem::path& pasta, sistema::Sonda* sonda) {
    return removerAbandonados(pasta, [](std::string_view nome) { return nomes::ehTemporario(nome); }, sonda);
}

int removerTemporariosAbandonados(const std::filesystem::path& pasta, std::string_view terminacao) {
    return removerAbandonados(
        pasta, [terminacao](std::string_view nome) { return ehTemporarioAtualDe(nome, terminacao); }, nullptr);
}

void conferirDestinoGravavel(const std::filesystem::path& destino, OpcoesGravacao opcoes) {
    std::error_code erro;
    if (destino.filename().empty()) erro = std::make_error_code(std::errc::is_a_directory);
    else erro = sistema::conferirDestino(destino, opcoes.sonda);
    if (!erro && opcoes.recusarEmUso && sistema::arquivoEmUso(destino, opcoes.sonda))
        erro = sistema::FalhaArquivo::emUso;
    if (erro) throw Erro(sistema::mensagemFalhaGravacao(destino, erro));
}

GravacaoAtomica::GravacaoAtomica(std::filesystem::path destino, Opcoes opcoes)
    : destino_(std::move(destino)), opcoes_(opcoes) {
    conferirDestinoGravavel(destino_, opcoes_);
    std::error_code erro;
    // Um nome já existente (outro gravador, resto de falha antiga) faz sortear outro.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        sistema::ArquivoTemporario temporario(nomes::temporario(destino_, sorteio(this, tentativa)), erro, opcoes_.sonda);
        if (!erro) {
            temporario_.emplace(std::move(temporario));
            return;
        }
        if (erro != std::errc::file_exists) break;
    }
    falhar(erro);
}

GravacaoAtomica::~GravacaoAtomica() = default;

void GravacaoAtomica::falhar(std::error_code erro) const { throw Erro(sistema::mensagemFalhaGravacao(destino_, erro)); }

const std::filesystem::path& GravacaoAtomica::caminhoTemporario() {
    if (const auto erro = temporario_->mostrar()) falhar(erro);
    return temporario_->caminho();
}

void GravacaoAtomica::descarregar() {
    if (pendente_.empty()) return;
    if (const auto erro = temporario_->escrever(pendente_)) falhar(erro);
    pendente_.clear();
}

void GravacaoAtomica::escrever(std::string_view bytes) {
    if (concluida_) falhar(std::make_error_code(std::errc::bad_file_descriptor));
    tamanho_ += bytes.size();
    if (pendente_.size() + bytes.size() < kBloco) {
        pendente_ += bytes;
        return;
    }
    descarregar();
    if (bytes.size() >= kBloco) {
        if (const auto erro = temporario_->escrever(bytes)) falhar(erro);
    } else {
        pendente_ += bytes;
    }
}

std::size_t GravacaoAtomica::lerDeVolta(std::uint64_t posicao, char* destino, std::size_t tamanho) {
    descarregar();
    std::size_t lidos = 0;
    if (const auto erro = temporario_->ler(posicao, destino, tamanho, lidos)) falhar(erro);
    return lidos;
}

void GravacaoAtomica::concluir() {
    if (concluida_) falhar(std::make_error_code(std::errc::bad_file_descriptor));
    descarregar();
    conferirDestinoGravavel(destino_, opcoes_);
    if (const auto erro = temporario_->substituir(destino_)) falhar(erro);
    concluida_ = true;
}

}  // namespace orbe
