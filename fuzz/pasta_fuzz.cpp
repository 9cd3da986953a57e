#include "fuzz/pasta_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace orbe::fuzz {

namespace {

// /dev/shm poupa o disco nos milhões de entradas de uma corrida.
std::filesystem::path raizTemporaria() {
    std::error_code erro;
    if (std::filesystem::is_directory("/dev/shm", erro)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

PastaFuzz::PastaFuzz() {
    std::string modelo = (raizTemporaria() / "orbe-fuzz-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    caminho_ = modelo;
}

PastaFuzz::~PastaFuzz() {
    std::error_code erro;
    std::filesystem::remove_all(caminho_, erro);
}

std::filesystem::path PastaFuzz::gravar(std::string_view nome, const std::uint8_t* dados,
                                        std::size_t tamanho) const {
    return gravar(nome, std::string_view(reinterpret_cast<const char*>(dados), tamanho));
}

std::filesystem::path PastaFuzz::gravar(std::string_view nome, std::string_view bytes) const {
    auto caminho = caminho_ / nome;
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!saida) {
        std::perror("gravar entrada");
        std::abort();
    }
    return caminho;
}

}  // namespace orbe::fuzz
