#pragma once
// Caminhos em UTF-8: no Windows o caminho é UTF-16 por dentro e o texto estreito da
// biblioteca padrão não é UTF-8; no Linux os bytes passam como estão. Cada sistema tem a sua
// conversão (base/sistema.cpp, base/sistema_windows.cpp); nenhuma toca o disco.

#include <filesystem>
#include <string>
#include <string_view>

namespace orbe::sistema {

std::filesystem::path caminhoDeUtf8(std::string_view utf8);
std::string utf8DoCaminho(const std::filesystem::path& caminho);

}  // namespace orbe::sistema
