#pragma once
// A pasta de trabalho da exportação dos resultados: uma planilha "Relatorio" em que cada
// célula recebe um texto; gravada como .xlsx e entregue a quem vai abri-la.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbe::planilha {

// As células ficam na memória até salvar (a grade que as dá já está toda na memória).
class PastaExportacao {
public:
    // Linha e coluna a partir de 1 (a célula A1 é (1, 1)); texto em windows-1252, gravado
    // sempre como texto, mesmo que pareça número ou data. Escrever de novo na mesma
    // célula troca o texto. Lança orbe::Erro fora de A1:XFD1048576.
    void escrever(int linha, int coluna, std::string_view textoWin1252);

    // Grava o .xlsx (temporário na mesma pasta, renomeado sobre o destino); lança
    // orbe::Erro nomeando o arquivo e o motivo, deixando intacto um destino anterior.
    void salvar(const std::filesystem::path& destino) const;

private:
    struct Celula {
        int linha;
        int coluna;
        std::string texto;
    };
    std::vector<Celula> celulas_;
};

// O programa que mostra a pasta ao usuário (na janela, o programa do ambiente).
using AbridorArquivo = std::function<void(const std::filesystem::path&)>;

// Grava a pasta em `destino` e a entrega a `abrir`; se a gravação falhar, nada é aberto.
void salvarEAbrir(const PastaExportacao& pasta, const std::filesystem::path& destino, const AbridorArquivo& abrir);

}  // namespace orbe::planilha
