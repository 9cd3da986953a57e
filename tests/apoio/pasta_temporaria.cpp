#include "tests/apoio/pasta_temporaria.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/sistema.h"

#include "tests/apoio/arquivos.h"

namespace orbe::teste {

namespace {

// Sorteio mais contador: nomes distintos entre processos do ctest -j e entre pastas do mesmo teste.
std::string nomeCandidato() {
    static std::atomic<std::uint64_t> contador{0};
    static const std::uint64_t semente =
        std::random_device{}() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return "orbe-teste-" + std::to_string(semente % 1'000'000'007ull) + "-" + std::to_string(contador++);
}

}  // namespace

// Como o mkdtemp, mas portátil: create_directory só é verdadeiro para uma pasta nova.
PastaTemporaria::PastaTemporaria() {
    const auto base = std::filesystem::temp_directory_path();
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        auto candidata = base / nomeCandidato();
        if (std::filesystem::create_directory(candidata)) {
            caminho_ = std::move(candidata);
            return;
        }
    }
    throw std::runtime_error("não foi possível criar uma pasta temporária em " + base.string());
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::remove_all(caminho_, ignorado);
}

#ifdef _WIN32
bool esperarAvisosDaPasta(const std::filesystem::path& pasta) {
    static std::atomic<std::uint64_t> contador{0};
    const std::string nome = ".orbe-baliza-" + nomeCandidato() + "-" + std::to_string(contador++);
    const auto baliza = pasta / nome;
    sistema::VigiaArquivos testemunha(pasta, {nome});
    if (sistema::criarArquivoVazio(baliza)) return false;
    bool vista = false;
    // Espera alertável: no wine é nela que as conclusões pendentes das vigias são entregues.
    for (int espera = 0; espera < 10000 && !(vista = testemunha.houveMudanca()); ++espera) ::SleepEx(1, TRUE);
    std::error_code ignorado;
    std::filesystem::remove(baliza, ignorado);
    ::SleepEx(0, TRUE);
    return vista;
}
#else
bool esperarAvisosDaPasta(const std::filesystem::path&) { return true; }
#endif

std::filesystem::path PastaTemporaria::gravar(std::string_view nome, std::string_view bytes) const {
    auto arquivo = caminho_ / nome;
    escreverBytes(arquivo, bytes);
    esperarAvisosDaPasta(arquivo.parent_path());
    return arquivo;
}

void PastaTemporaria::substituir(std::string_view nome, std::string_view bytes) const {
    const auto temporario = gravar(std::string(nome) + ".novo", bytes);
    std::filesystem::rename(temporario, caminho_ / nome);
    esperarAvisosDaPasta(caminho_);
}

void PastaTemporaria::apagar(std::string_view nome) const {
    std::filesystem::remove(caminho_ / nome);
    esperarAvisosDaPasta(caminho_);
}

}  // namespace orbe::teste
