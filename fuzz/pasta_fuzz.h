#pragma once
// Apoio dos alvos de fuzzing: uma pasta temporária própria de cada entrada (apagada ao
// fim) e a gravação dos bytes da entrada num arquivo dela.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orbe::fuzz {

class PastaFuzz {
public:
    PastaFuzz();
    PastaFuzz(const PastaFuzz&) = delete;
    PastaFuzz& operator=(const PastaFuzz&) = delete;
    ~PastaFuzz();

    const std::filesystem::path& caminho() const { return caminho_; }

    // Grava os bytes num arquivo da pasta e devolve o caminho.
    std::filesystem::path gravar(std::string_view nome, const std::uint8_t* dados, std::size_t tamanho) const;
    std::filesystem::path gravar(std::string_view nome, std::string_view bytes) const;

private:
    std::filesystem::path caminho_;
};

}  // namespace orbe::fuzz
