#include "tests/apoio/pasta_temporaria.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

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

std::filesystem::path PastaTemporaria::gravar(std::string_view nome, std::string_view bytes) const {
    auto arquivo = caminho_ / nome;
    escreverBytes(arquivo, bytes);
    return arquivo;
}

void PastaTemporaria::substituir(std::string_view nome, std::string_view bytes) const {
    const auto temporario = gravar(std::string(nome) + ".novo", bytes);
    std::filesystem::rename(temporario, caminho_ / nome);
}

}  // namespace orbe::teste
