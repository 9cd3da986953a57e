#pragma once
// Os registros BIFF8 (Excel 97 em diante) e BIFF5/BIFF7 (Excel 5.0/95) do fluxo da pasta
// de um .xls: planilhas, textos compartilhados,
// formatos de data e os valores das células (números, textos, datas, lógicos, erros e
// resultados de fórmula). Toda leitura é conferida contra o tamanho do registro: um
// arquivo quebrado ou forjado dá orbe::Erro, nunca uma leitura fora do lugar.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    // motivo: senha (FILEPASS), formato anterior ao Excel 5.0, página de código desconhecida,
    // estrutura quebrada.
    // Os textos das células no `modo` pedido.
    PastaBiff(const std::filesystem::path& caminho, std::string fluxoWorkbook, ModoTexto modo = ModoTexto::Win1252);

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
    // Os textos dos dois formatos: o BIFF8 em UTF-16 (ou Latin-1 comprimido) com o byte de
    // opções; o Excel 5.0/95 em bytes da página de código. Curto: contagem de 8 bits; longo,
    // de 16. Nada se não couber no registro.
    std::optional<std::u16string> textoCurto(std::string_view dados, std::size_t inicio) const;
    std::optional<std::u16string> textoLongo(std::string_view dados, std::size_t inicio) const;
    std::optional<std::string> textoLongoNoModo(std::string_view dados, std::size_t inicio) const;
    std::string textoNoModo(std::u16string_view utf16) const;
    void lerTextosCompartilhados(const std::vector<std::string_view>& partes);

    std::filesystem::path caminho_;
    std::string fluxo_;
    ModoTexto modo_;
    bool biff8_ = true;
    std::uint16_t paginaCodigo_ = 1252;  // dos textos de bytes do Excel 5.0/95
    bool sistema1904_ = false;
    std::vector<bool> xfData_;
    std::vector<std::string> textos_;  // no modo da pasta
    std::vector<Planilha> planilhas_;
};

// Pastas do Excel 2.x a 4.0 (BIFF2 a BIFF4, de uma planilha só, fora de um arquivo composto):
// o motivo da recusa, e se os primeiros bytes de um arquivo são o BOF de uma delas.
inline constexpr std::string_view kMotivoAnteriorAoExcel5 =
    "o formato é anterior ao Excel 5.0 (Excel 2.x a 4.0); salve a pasta como .xlsx ou .xls 97-2003";
bool comecaComoBiffAntigo(std::string_view inicio);

// O número de um RK (inteiro de 30 bits ou os 30 bits altos de um double, talvez em
// centésimos): o mesmo no BIFF8 e no .xlsb.
double numeroDeRk(std::uint32_t rk);

// O código do erro BIFF como texto ("#N/A", "#DIV/0!", ...), o mesmo no .xlsb.
std::string codigoErroBiff(std::uint8_t codigo);

}  // namespace orbe::planilha
