#include "pasta_temporaria.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace orbe::teste {

PastaTemporaria::PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "orbe_base_XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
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
