#pragma once
// A camada de planilhas: o que a validação e a exportação pedem a uma pasta de trabalho.
// Lê .xlsx/.xlsm, .xlsb, .ods e .xls (do Excel 97 em diante e do Excel 5.0/95) diretamente.
// Linhas, colunas e planilhas contadas a partir de 1. Textos em windows-1252.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/sonda_sistema.h"

namespace orbe::planilha {

class LeitorFatias;

struct ValorCelula {
    enum class Tipo { Vazio, Numero, Texto, Data, Logico, Erro };
    Tipo tipo = Tipo::Vazio;
    double numero = 0;  // Numero; Data em dias desde 30/12/1899 (a hora é a fração)
    bool logico = false;
    std::string texto;  // Texto e Erro (o código, como "#N/A"), em windows-1252 (ou UTF-8: ModoTexto)
};

// Os textos das células como a validação os usa (windows-1252: "?" no que a página não tem) ou
// como o arquivo os guarda, em UTF-8 ("東京"), para a cópia que mostra as células como são.
enum class ModoTexto { Win1252, Utf8 };

// A conversão padrão de um valor em texto (windows-1252):
// número com até 15 algarismos significativos e vírgula decimal ("0,5", "1E20", "1,5E-7"),
// data "dd/mm/yyyy", data e hora "dd/mm/yyyy hh:nn:ss", só hora "hh:nn:ss",
// lógico "True"/"False", erro o seu código, vazio o texto vazio.
std::string paraTexto(const ValorCelula& valor);

class PastaTrabalho {
public:
    virtual ~PastaTrabalho() = default;

    // Planilhas (gráficos não contam), na ordem da pasta.
    virtual int quantidadePlanilhas() const = 0;
    virtual std::string nomePlanilha(int indice) const = 0;
    // O nome como o arquivo o guarda, em UTF-8 (com o que o windows-1252 não tem: "東京"),
    // para o nome da cópia CSV.
    virtual std::string nomePlanilhaUtf8(int indice) const;

    // Valor de uma célula da primeira planilha. Lança orbe::Erro (planilha, referência
    // como AH12 e motivo) quando a célula não pode ser lida.
    virtual ValorCelula valor(int linha, int coluna) = 0;

    // Texto da célula da primeira planilha pela conversão padrão. A vista vale até a
    // próxima chamada a este objeto que leia outra linha.
    virtual std::string_view texto(int linha, int coluna) = 0;

    // Cópia CSV de uma planilha (vírgula, aspas quando preciso, CR LF, windows-1252).
    // Lança orbe::Erro se não conseguir gravar.
    virtual void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) = 0;

    // As linhas da primeira planilha em fatias, para lê-las com várias threads
    // (sheet/fatias_linhas.h). O padrão lê por valor() e texto(), na thread que tira as
    // fatias, as colunas 1 a `colunas`; o .xlsx as decodifica onde cada fatia for lida.
    // A pasta tem de durar mais que o leitor; valor() e texto() continuam valendo à parte.
    virtual std::unique_ptr<LeitorFatias> lerFatias(int colunas);

    // As cópias CSV desta pasta passam pela sonda da camada do sistema (nulo: nenhuma).
    void usarSonda(sistema::Sonda* sonda) { sonda_ = sonda; }

protected:
    sistema::Sonda* sonda() const { return sonda_; }

private:
    sistema::Sonda* sonda_ = nullptr;
};

// Referência de célula como "AH12" (linha e coluna a partir de 1).
std::string referenciaCelula(int linha, int coluna);

// Maior linha e maior coluna de uma planilha (XFD1048576).
inline constexpr int kMaiorLinha = 1048576;
inline constexpr int kMaiorColuna = 16384;

// Abre pelo conteúdo do arquivo; lança orbe::Erro com mensagem clara
// ("O arquivo … não é uma pasta de trabalho que o sistema consiga ler (.xlsx, .xlsm, .xlsb, .xls ou .ods).")
// Com ModoTexto::Utf8, valor() e texto() dão os textos das células em UTF-8.
std::unique_ptr<PastaTrabalho> abrirPastaTrabalho(const std::filesystem::path& caminho,
                                                  ModoTexto modo = ModoTexto::Win1252);

}  // namespace orbe::planilha
