#pragma once
// A pasta temporária de cada teste: nome novo em cada construção, apagada com tudo dentro ao fim.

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

    // Grava bytes exatos num arquivo da pasta (o teste escolhe marca e fim de linha).
    std::filesystem::path gravar(std::string_view nome, std::string_view bytes) const;
    // Troca atômica: grava ao lado e renomeia por cima (novo inode).
    void substituir(std::string_view nome, std::string_view bytes) const;
    void apagar(std::string_view nome) const;

private:
    std::filesystem::path caminho_;
};

}  // namespace orbe::teste
