#pragma once
// Pasta temporária própria de cada teste, apagada ao fim.

#include <filesystem>
#include <string_view>

namespace orbe::teste {

class PastaTemporaria {
public:
    PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    ~PastaTemporaria();

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

private:
    std::filesystem::path caminho_;
};

void escreverBytes(const std::filesystem::path& caminho, std::string_view bytes);

}  // namespace orbe::teste
