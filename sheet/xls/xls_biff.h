#pragma once
// Os registros BIFF8 do fluxo Workbook de uma pasta .xls: planilhas, textos compartilhados,
// formatos de data e os valores das células (números, textos, datas, lógicos, erros e
// resultados de fórmula). Toda leitura é conferida contra o tamanho do registro: um
// arquivo quebrado ou forjado dá orbe::Erro, nunca uma leitura fora do lugar.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

struct CelulaXls {
    int linha = 1;   // a partir de 1
    int coluna = 1;  // a partir de 1
    ValorCelula valor;
};

class PastaBiff {
public:
    // Lê os registros globais. Lança orbe::Erro com a mensagem de arquivo ilegível e o
    // motivo: senha (FILEPASS), formato anterior ao BIFF8, estrutura quebrada.
    PastaBiff(const std::filesystem::path& caminho, std::string fluxoWorkbook);

    // Só as planilhas de dados (gráficos e módulos ficam de fora), na ordem da pasta.
    int quantidadePlanilhas() const { return static_cast<int>(planilhas_.size()); }
    const std::string& nomePlanilha(int indice) const { return planilhas_[static_cast<std::size_t>(indice)].nome; }
    const std::string& nomePlanilhaUtf8(int indice) const {
        return planilhas_[static_cast<std::size_t>(indice)].nomeUtf8;
    }

    // Células com valor da planilha `indice` (a partir de 0), por linha e coluna; uma
    // célula repetida no arquivo vale pelo último registro.
    std::vector<CelulaXls> lerPlanilha(int indice) const;

private:
    struct Planilha {
        std::string nome;      // windows-1252
        std::string nomeUtf8;  // como o arquivo o guarda
        std::uint32_t posicao = 0;
    };

    [[noreturn]] void falhar(const std::string& motivoUtf8) const;
    void lerTextosCompartilhados(const std::vector<std::string_view>& partes);

    std::filesystem::path caminho_;
    std::string fluxo_;
    bool sistema1904_ = false;
    std::vector<bool> xfData_;
    std::vector<std::string> textos_;  // windows-1252
    std::vector<Planilha> planilhas_;
};

// O código do erro BIFF como texto ("#N/A", "#DIV/0!", ...).
std::string codigoErroBiff(std::uint8_t codigo);

}  // namespace orbe::planilha
