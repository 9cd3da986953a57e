#include "pasta_temporaria.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace orbe::teste {

// Como o mkdtemp, mas portátil: create_directory só devolve verdadeiro para uma pasta nova.
PastaTemporaria::PastaTemporaria() {
    static thread_local std::mt19937_64 sorteio(
        std::random_device{}() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto base = std::filesystem::temp_directory_path();
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const auto candidata = base / ("orbe_base_" + std::to_string(sorteio() % 1'000'000'000u));
        if (std::filesystem::create_directory(candidata)) {
            caminho_ = candidata;
            return;
        }
    }
    throw std::runtime_error("não foi possível criar a pasta temporária");
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::remove_all(caminho_, ignorado);
}

void escreverBytes(const std::filesystem::path& caminho, std::string_view bytes) {
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!saida) throw std::runtime_error("não gravou " + caminho.string());
}

}  // namespace orbe::teste
