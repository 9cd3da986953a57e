#pragma once
// Gerador de pastas de pesquisa classe V para as medições: 49 colunas (31 notas de 1 a 5,
// aeroporto, duas datas, uma hora, local, entrevistador, passageiro e contato únicos,
// códigos e números no resto), gravadas pela libxlsxwriter em memória constante.

#include <filesystem>

namespace orbe::bench {

// Em memória constante a libxlsxwriter grava todo texto como texto embutido (inlineStr).
// A forma das planilhas de escritório comuns, com a tabela de textos compartilhados
// (passageiros e contatos únicos nela), sai de um gravador próprio, também aos poucos.
enum class FormaTextos { Embutidos, Compartilhados };

// Grava `destino` com o cabeçalho e `entrevistas` linhas.
void gerarPesquisaClasseV(const std::filesystem::path& destino, int entrevistas, FormaTextos forma);

// A pasta de `entrevistas` linhas em `pasta`, gerada só na primeira vez.
std::filesystem::path pesquisaClasseV(const std::filesystem::path& pasta, int entrevistas, FormaTextos forma);

}  // namespace orbe::bench
