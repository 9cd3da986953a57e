#pragma once
// Arquivos dos testes como bytes crus, sem conversão de fim de linha nem de codificação.

#include <filesystem>
#include <string>
#include <string_view>

namespace orbe::teste {

// Cria ou trunca; lança std::runtime_error se não conseguir gravar tudo.
void escreverBytes(const std::filesystem::path& caminho, std::string_view bytes);

// O arquivo inteiro; vazio se não existir ou não se deixar abrir.
std::string lerBytes(const std::filesystem::path& caminho);

}  // namespace orbe::teste
