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

// Os testes rodam sob o wine (o executável do Windows no CI)? Onde o wine não faz o que o Windows
// faz, o teste o diz e pula, em vez de passar por engano ou falhar pelo wine.
bool sobWine();

}  // namespace orbe::teste
