#pragma once
// A pasta de trabalho da exportação dos resultados: uma planilha "Relatório" com a linha 1 de
// títulos (negrito, congelada, com filtro, repetida na impressão) e as colunas na largura do
// que têm; gravada como .xlsx e entregue a quem vai abri-la.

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
    // como texto, mesmo que pareça número ou data. Escrever de novo na mesma célula troca o
    // valor. Lança orbe::Erro fora de A1:XFD1048576.
    void escrever(int linha, int coluna, std::string_view textoWin1252);
    // Um número, que o programa de planilhas ordena como número.
    void escreverNumero(int linha, int coluna, double numero);

    // Grava o .xlsx pelo descritor de um temporário na mesma pasta, renomeado sobre o destino;
    // lança orbe::Erro nomeando o arquivo e o motivo, deixando intacto um destino anterior.
    void salvar(const std::filesystem::path& destino) const;

    static constexpr const char* kNomePlanilha = "Relatório";  // UTF-8

private:
    struct Celula {
        int linha;
        int coluna;
        std::string texto;
        bool numero = false;
        double valor = 0;
    };
    void guardar(Celula celula);
    std::vector<Celula> celulas_;
};

// O programa que mostra a pasta ao usuário (na janela, o programa do ambiente).
using AbridorArquivo = std::function<void(const std::filesystem::path&)>;

// Grava a pasta em `destino` e a entrega a `abrir`; se a gravação falhar, nada é aberto.
void salvarEAbrir(const PastaExportacao& pasta, const std::filesystem::path& destino, const AbridorArquivo& abrir);

}  // namespace orbe::planilha
