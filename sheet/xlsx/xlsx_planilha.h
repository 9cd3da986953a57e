#pragma once
// Leitura de uma parte de planilha .xlsx linha a linha, com o tokenizador próprio:
// a parte nunca fica inteira na memória; só a linha lida.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/fatias_linhas.h"
#include "sheet/pasta_trabalho.h"
#include "xml/xml_tokenizador.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

class TextosCompartilhados;
class EstilosXlsx;

struct CelulaXlsx {
    ValorCelula::Tipo tipo = ValorCelula::Tipo::Vazio;
    bool compartilhado = false;  // Texto: da tabela de textos compartilhados (indice)
    bool logico = false;
    std::uint32_t indice = 0;
    double numero = 0;            // Numero e Data (como em ValorCelula)
    std::string texto;            // Texto próprio (inline, fórmula) ou código de Erro; no modo da pasta
    std::string textoFormatado;   // conversão padrão de Numero e Data, feita uma vez
    bool formatado = false;
    std::uint8_t tamanhoInteiro = 0;  // > 0: um inteiro curto, cujo texto padrão é o próprio <v>
    char inteiro[16];
    std::string erroLeitura;      // não vazio: o valor é ilegível, pedir a célula lança esta mensagem
};

struct LinhaXlsx {
    int numero = 0;
    int colunas = 0;  // células válidas em celulas[0 .. colunas-1]
    std::vector<CelulaXlsx> celulas;

    CelulaXlsx* celula(int coluna) {
        return coluna >= 1 && coluna <= colunas ? &celulas[static_cast<std::size_t>(coluna - 1)] : nullptr;
    }
    void limpar();  // sem células (as de celulas[] além de `colunas` não valem)
};

// A célula `coluna` (a partir de 1, depois das já postas) da linha, vazia; as colunas
// puladas desde a última posta ficam vazias.
CelulaXlsx& celulaNova(LinhaXlsx& linha, int coluna);

// Quem traz as linhas de uma planilha em ordem, uma a uma: o .xlsx pelo XML, o .xlsb pelos
// registros binários.
class LeitorLinhas {
public:
    virtual ~LeitorLinhas() = default;
    // Lê a próxima linha com conteúdo em `destino`; false no fim da planilha (sem mexer em `destino`).
    // Lança orbe::Erro (arquivo, planilha, célula e motivo) quando uma célula não pode ser lida.
    virtual bool proximaLinha(LinhaXlsx& destino) = 0;
};

// O que a leitura de células precisa da pasta.
struct ContextoXlsx {
    const TextosCompartilhados* textos = nullptr;
    const EstilosXlsx* estilos = nullptr;
    bool data1904 = false;
    std::string arquivoUtf8;
    ModoTexto modo = ModoTexto::Win1252;  // dos textos das células
};

class LeitorPlanilhaXlsx final : public LeitorLinhas {
public:
    LeitorPlanilhaXlsx(ArquivoZip& zip, const std::string& parte, std::string nomePlanilhaUtf8,
                       const ContextoXlsx& contexto);
    // Uma fatia: `xml` é um trecho do conteúdo de <sheetData> cortado entre linhas, que na
    // parte fica na profundidade `profundidadeDados` (a de <sheetData>). As linhas são lidas
    // como o leitor da parte inteira as leria, com os mesmos textos e erros de célula; o que
    // depende do que veio antes da fatia (o número de uma linha sem "r" no começo dela, a
    // célula de uma fórmula compartilhada) lança FatiaDependente.
    struct FatiaDependente {};
    LeitorPlanilhaXlsx(std::string_view xml, int profundidadeDados, std::string nomePlanilhaUtf8,
                       const ContextoXlsx& contexto);
    // O tokenizador lê de parte_ por este objeto: não pode mudar de lugar.
    LeitorPlanilhaXlsx(const LeitorPlanilhaXlsx&) = delete;
    LeitorPlanilhaXlsx& operator=(const LeitorPlanilhaXlsx&) = delete;

    bool proximaLinha(LinhaXlsx& destino) override;

    // Numa fatia, depois de proximaLinha dar falso: se o fim foi o da própria fatia (e não um
    // </sheetData> no meio dela, depois do qual a parte não tem mais linhas).
    bool leuAteOFimDaFatia() const;

private:
    void acharDadosPlanilha();
    enum class TipoXml { Numero, Compartilhado, Embutido, Formula, Logico, Erro, Data, Desconhecido };
    struct AtributosCelula {
        std::string_view ref, t, s;
        bool temRef = false, temT = false, temS = false;
    };
    struct TipoCelula {
        TipoXml xml = TipoXml::Numero;
        std::uint32_t estilo = 0;
        // O t= de um tipo desconhecido, até 20 bytes (cópia: a vista do tokenizador não dura).
        char desconhecido[20];
        std::uint8_t tamanhoDesconhecido = 0;
        std::string_view textoDesconhecido() const { return {desconhecido, tamanhoDesconhecido}; }
    };

    // O <f> da célula: o texto fica em formulaUtf8_.
    struct FormulaLida {
        bool compartilhada = false;
        bool temGrupo = false;
        std::uint32_t grupo = 0;  // si= de uma fórmula compartilhada
    };

    AtributosCelula atributosCelula() const;
    int colunaDaCelula(const AtributosCelula& atributos, int& numeroLinha, int& ultimaColuna) const;
    static TipoCelula tipoDaCelula(const AtributosCelula& atributos);
    void lerCelula(LinhaXlsx& linha, int& numeroLinha, int& ultimaColuna);
    void lerCelulaSimples(LinhaXlsx& linha, int& numeroLinha, int& ultimaColuna,
                          const TokenizadorXml::CelulaSimples& simples);
    void preencherCelula(LinhaXlsx& linha, int coluna, int numeroLinha, const TipoCelula& tipo, bool temValor,
                         std::string_view valor, std::optional<std::string_view> embutido,
                         const FormulaLida* formula = nullptr);
    FormulaLida lerFormula(int numeroLinha, int coluna);
    std::string descricaoFormula(const FormulaLida& formula) const;
    void pularElemento();
    std::string mensagemCelula(int linha, int coluna, const std::string& motivoUtf8) const;
    [[noreturn]] void falharCelula(int linha, int coluna, const std::string& motivoUtf8) const;
    [[noreturn]] void falharOrdem(const std::string& esta, const std::string& anterior, bool repetida) const;
    void marcarErro(CelulaXlsx& celula, int linha, int coluna, const std::string& motivoUtf8) const;

    const ContextoXlsx& contexto_;
    std::string nomePlanilhaUtf8_;
    std::optional<LeitorParte> parte_;  // vazio numa fatia
    // Numa fatia: o XML entre o <sheetData> e o </sheetData> postos em volta dela.
    std::string_view fatia_;
    std::size_t lidoDaFatia_ = 0;
    bool emFatia_ = false;
    TokenizadorXml xml_;
    bool emDados_ = false;
    bool terminou_ = false;
    int ultimaLinha_ = 0;
    std::string valorUtf8_;
    std::string embutidoUtf8_;
    std::string formulaUtf8_;  // até kTextoFormulaGuardado bytes: só vai para mensagens
    // Onde está o texto de cada grupo de fórmula compartilhada (si= -> linha e coluna), para
    // nomear a célula numa mensagem; com limite, que um arquivo hostil pode ter milhões.
    std::unordered_map<std::uint32_t, std::pair<int, int>> gruposFormula_;
};

// A conversão padrão de uma célula lida; a vista vale enquanto a célula não mudar.
// Lançam orbe::Erro para uma célula de valor ilegível.
std::string_view textoCelula(CelulaXlsx& celula, const TextosCompartilhados& textos);
ValorCelula valorCelula(const CelulaXlsx& celula, const TextosCompartilhados& textos);

// As fatias da planilha (sheet/fatias_linhas.h) tiradas do XML bruto da parte: o corte nos
// "</row>" é feito na thread da leitura, sem tokenizar; o resto, onde a fatia for
// decodificada. O zip e o contexto duram mais que o leitor.
std::unique_ptr<LeitorFatias> fatiasXlsx(ArquivoZip& zip, const std::string& parte, std::string nomePlanilhaUtf8,
                                         const ContextoXlsx& contexto);

// As fatias já decodificadas na thread da leitura por um leitor de linhas (o .xlsb; o .xlsx
// depois de um XML fora do comum), de 256 em 256 linhas, depois de pular `pular` linhas; a
// primeira fatia tem a ordem `primeiraOrdem`. `textos`: a tabela a que as células se referem.
// `abrir` abre o leitor na primeira fatia (nulo: planilha nenhuma); uma falha do zip sai
// como a mensagem de arquivo ilegível de `caminhoZip`.
std::unique_ptr<LeitorFatias> fatiasSequenciais(std::function<std::unique_ptr<LeitorLinhas>()> abrir,
                                                const TextosCompartilhados* textos, std::uint64_t pular,
                                                std::uint64_t primeiraOrdem, const std::filesystem::path& caminhoZip);

}  // namespace orbe::planilha
