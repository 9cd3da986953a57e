#pragma once
// "A pasta do programa": a do executável, salvo quando a interface recebe --pasta DIR.
// Todo arquivo que o sistema lê ou grava, menos a pasta de trabalho, fica nela.

#include <filesystem>
#include <optional>

namespace orbe {

std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada);

// Lança orbe::Erro dizendo o que há de errado quando a pasta do programa não existe ou não
// é uma pasta.
void conferirPastaDoPrograma(const std::filesystem::path& pasta);

}  // namespace orbe
