#include "base/gravacao_atomica.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "base/erro.h"

namespace orbe {

namespace {

constexpr std::size_t kBloco = 64 * 1024;
constexpr std::string_view kSufixo = ".orbe.tmp";
constexpr std::size_t kDigitosSorteio = 16;
// O nome do temporário cabe nos 255 bytes de um nome de arquivo mesmo com um destino longo.
constexpr std::size_t kMaiorParteDoNome = 200;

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

// Corta no máximo `limite` bytes sem partir um caractere UTF-8.
std::string_view cortarUtf8(std::string_view texto, std::size_t limite) {
    if (texto.size() <= limite) return texto;
    std::size_t fim = limite;
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
    return texto.substr(0, fim);
}

bool soDigitos(std::string_view t, std::size_t minimo, std::size_t maximo) {
    return t.size() >= minimo && t.size() <= maximo &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool soHexadecimais(std::string_view t, std::size_t quantos) {
    return t.size() == quantos && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool terminaSemCaixa(std::string_view texto, std::string_view fim) {
    if (texto.size() < fim.size()) return false;
    return std::equal(fim.begin(), fim.end(), texto.end() - static_cast<std::ptrdiff_t>(fim.size()),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Os nomes das versões anteriores não tinham marca própria: só contam quando o nome dentro
// deles é de um arquivo que o programa grava.
bool nomeDeArquivoDoPrograma(std::string_view nome) {
    for (std::string_view ext : {".vrt", ".html", ".csv", ".jpg", ".dll", ".xlsx"})
        if (terminaSemCaixa(nome, ext)) return true;
    return false;
}

// ".NOME.tmpXXXXXXXX", ".NOME.N.linhas.tmp", ".NOME.N.csv.tmp" e ".NOME.N.tmp".
bool ehTemporarioAntigo(std::string_view nome) {
    nome.remove_prefix(1);
    if (const auto p = nome.rfind(".tmp"); p != std::string_view::npos && p + 12 == nome.size() &&
                                           soHexadecimais(nome.substr(p + 4), 8))
        return nomeDeArquivoDoPrograma(nome.substr(0, p));
    for (std::string_view sufixo : {".linhas.tmp", ".csv.tmp", ".tmp"}) {
        if (!nome.ends_with(sufixo)) continue;
        std::string_view resto = nome.substr(0, nome.size() - sufixo.size());
        const auto ponto = resto.rfind('.');
        if (ponto == std::string_view::npos || !soDigitos(resto.substr(ponto + 1), 1, 6)) continue;
        if (nomeDeArquivoDoPrograma(resto.substr(0, ponto))) return true;
    }
    return false;
}

}  // namespace

std::filesystem::path nomeTemporario(const std::filesystem::path& destino, std::uint64_t valor) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    const std::u8string nomeDestino = destino.filename().u8string();
    const std::string_view nome(reinterpret_cast<const char*>(nomeDestino.data()), nomeDestino.size());
    std::string temporario = ".";
    temporario += cortarUtf8(nome, kMaiorParteDoNome);
    temporario += '.';
    for (std::size_t i = 0; i < kDigitosSorteio; ++i) temporario += kDigitos[(valor >> (i * 4)) & 0xF];
    temporario += kSufixo;
    return destino.parent_path() /
           std::filesystem::path(std::u8string(temporario.begin(), temporario.end()));
}

bool ehTemporarioDoPrograma(std::string_view nome) {
    if (nome.size() < 2 || nome[0] != '.') return false;
    if (nome.ends_with(kSufixo)) {
        const std::string_view resto = nome.substr(0, nome.size() - kSufixo.size());
        return resto.size() > kDigitosSorteio + 1 && resto[resto.size() - kDigitosSorteio - 1] == '.' &&
               soHexadecimais(resto.substr(resto.size() - kDigitosSorteio), kDigitosSorteio);
    }
    return ehTemporarioAntigo(nome);
}

namespace {

int removerAbandonados(const std::filesystem::path& pasta, const std::function<bool(std::string_view)>& doPrograma) {
    std::vector<std::filesystem::path> candidatos;
    std::error_code erro;
    for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        const std::u8string nome = it->path().filename().u8string();
        if (doPrograma(std::string_view(reinterpret_cast<const char*>(nome.data()), nome.size())))
            candidatos.push_back(it->path());
    }
    int removidos = 0;
    for (const auto& caminho : candidatos)
        if (sistema::removerTemporarioAbandonado(caminho)) ++removidos;
    return removidos;
}

}  // namespace

int removerTemporariosAbandonados(const std::filesystem::path& pasta) {
    return removerAbandonados(pasta, ehTemporarioDoPrograma);
}

int removerTemporariosAbandonados(const std::filesystem::path& pasta, std::string_view terminacao) {
    return removerAbandonados(pasta, [terminacao](std::string_view nome) {
        if (!nome.ends_with(kSufixo) || !ehTemporarioDoPrograma(nome)) return false;
        // ".NOME.xlsx.<16 hexadecimais>.orbe.tmp": o destino é o que vem antes do sorteio.
        const std::string_view destino = nome.substr(1, nome.size() - kSufixo.size() - kDigitosSorteio - 2);
        return terminaSemCaixa(destino, terminacao);
    });
}

void conferirDestinoGravavel(const std::filesystem::path& destino, OpcoesGravacao opcoes) {
    std::error_code erro;
    if (destino.filename().empty()) erro = std::make_error_code(std::errc::is_a_directory);
    else erro = sistema::conferirDestino(destino);
    if (!erro && opcoes.recusarEmUso && sistema::arquivoEmUso(destino)) erro = sistema::FalhaArquivo::emUso;
    if (erro) throw Erro(sistema::mensagemFalhaGravacao(destino, erro));
}

GravacaoAtomica::GravacaoAtomica(std::filesystem::path destino, Opcoes opcoes)
    : destino_(std::move(destino)), opcoes_(opcoes) {
    conferirDestinoGravavel(destino_, opcoes_);
    std::error_code erro;
    // Um nome já existente (outro gravador, resto de falha antiga) faz sortear outro.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        sistema::ArquivoTemporario temporario(nomeTemporario(destino_, sorteio(this, tentativa)), erro);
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

const std::filesystem::path& GravacaoAtomica::caminhoTemporario() const { return temporario_->caminho(); }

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
