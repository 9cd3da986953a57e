#pragma once
// Gerador de pastas de pesquisa classe V para as medições: 49 colunas (31 notas de 1 a 5,
// aeroporto, duas datas, uma hora, local, entrevistador, passageiro e contato únicos,
// códigos e números no resto), gravadas pela libxlsxwriter em memória constante.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace orbe::bench {

// Arquivo de C que se fecha sozinho, para os temporários dos geradores.
struct FecharArquivo {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using Arquivo = std::unique_ptr<std::FILE, FecharArquivo>;

// Letras da coluna c contada a partir de 0 (0 -> A, 48 -> AW).
std::string colunaLetras(int c);

// Em memória constante a libxlsxwriter grava todo texto como texto embutido (inlineStr).
// A forma das planilhas de escritório comuns, com a tabela de textos compartilhados
// (passageiros e contatos únicos nela), sai de um gravador próprio, também aos poucos.
enum class FormaTextos { Embutidos, Compartilhados };

// Monta a pasta .xlsx de uma planilha "Pesquisa" a partir da planilha e da tabela de textos
// compartilhados já gravadas em arquivos (as partes fixas são as mesmas para todo gerador).
void empacotarPesquisaXlsx(const std::filesystem::path& destino, const std::string& planilhaTmp,
                           const std::string& textosTmp);

// Grava `destino` com o cabeçalho e `entrevistas` linhas.
void gerarPesquisaClasseV(const std::filesystem::path& destino, int entrevistas, FormaTextos forma);

// A pasta de `entrevistas` linhas em `pasta`, gerada só na primeira vez.
std::filesystem::path pesquisaClasseV(const std::filesystem::path& pasta, int entrevistas, FormaTextos forma);

}  // namespace orbe::bench
