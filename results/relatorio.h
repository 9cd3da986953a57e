#pragma once
// O relatório de críticas em HTML (SBXXhvl032020.html) e o logotipo orbe.jpg ao lado.
// Duas variantes: a da execução (valores da própria execução) e a de visualização
// (refeita da grade pelo duplo clique). Valores vindos da execução, da grade ou do arquivo
// de críticas são escapados para HTML; os textos fixos vão como estão.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/data_hora.h"
#include "base/mes_referencia.h"
#include "base/sonda_sistema.h"
#include "results/grade_resultados.h"

namespace orbe {

// & < > " viram entidades (windows-1252 entra e sai).
std::string escaparHtml(std::string_view texto);
// O mesmo com um texto UTF-8 (um caminho), que sai em windows-1252: o caractere que a página
// não tem ("Ł", "東") vira referência numérica, e o navegador mostra o nome certo.
std::string escaparHtmlDeUtf8(std::string_view textoUtf8);

// Grava o logotipo como "orbe.jpg" na pasta; falso quando não conseguiu.
bool gravarLogo(const std::filesystem::path& pastaPrograma, std::string_view bytesJpeg,
                sistema::Sonda* sonda = nullptr);

struct DadosRelatorioExecucao {
    std::string codigoAeroporto;
    MesReferencia mes;
    DataHora momento;            // quando a página é montada
    std::int64_t quantidadeLinhas = 0;
    int ierros = 0;
    std::string ultimoCsvUtf8;   // caminho completo da última cópia CSV (UTF-8)
    std::string codigoValidacao; // 20 caracteres, execução sem críticas
    Data hoje;
};

// As críticas que a tabela do relatório lista, em ordem, cada uma com as colunas 1 a 6 da
// grade (até 255 caracteres cada): a fonte chama aoLer uma vez por crítica.
using CamposCritica = std::array<std::string_view, 6>;
using AoLerCritica = std::function<void(const CamposCritica& campos)>;
using FonteCriticas = std::function<void(const AoLerCritica& aoLer)>;

// As linhas 1 em diante da grade.
FonteCriticas criticasDaGrade(const GradeResultados& grade);
// Os registros do arquivo de críticas lidos aos pedaços, como a grade esvaziada os mostraria
// depois de lê-lo; lança orbe::Erro nomeando o arquivo quando não se lê.
FonteCriticas criticasDoArquivo(const std::filesystem::path& arquivoCriticas);

// A página da execução como será gravada (windows-1252, CR LF após cada linha); com
// críticas, os blocos vêm das linhas 1 em diante da grade.
std::string paginaRelatorioExecucao(const DadosRelatorioExecucao& dados, const GradeResultados& grade);

// A página de visualização, tudo tirado da grade (coluna 7 para o cabeçalho).
// Lança orbe::Erro quando a quantidade de linhas ou de erros não é um número.
std::string paginaRelatorioVisualizacao(const GradeResultados& grade, std::string_view codigoAeroporto,
                                        Data hoje);

using AbridorRelatorio = std::function<void(const std::filesystem::path&)>;

// Variante da execução, inteira: logotipo (falha ignorada), página gravada aos pedaços,
// abertura. Devolve o caminho do relatório; lança orbe::Erro quando a página não pode ser
// gravada.
std::filesystem::path relatorioExecucao(const std::filesystem::path& pastaPrograma,
                                        const DadosRelatorioExecucao& dados,
                                        const FonteCriticas& criticas,
                                        std::string_view bytesLogo,
                                        const AbridorRelatorio& abrir,
                                        sistema::Sonda* sonda = nullptr);

// Variante de visualização (gridDblClick). Sem permissão para gravar o logotipo devolve
// vazio, e a janela mostra mensagemSemPermissao() numa caixa de informação; nada mais
// acontece. Senão grava a página aos poucos, abre-a e devolve o caminho. Lança orbe::Erro para contagem
// inválida no cabeçalho da grade, código impróprio ou página que não pode ser gravada.
std::optional<std::filesystem::path> relatorioVisualizacao(
    const GradeResultados& grade, const std::filesystem::path& pastaPrograma,
    std::string_view codigoAeroporto, std::string_view bytesLogo, Data hoje,
    const AbridorRelatorio& abrir);

// "Você não tem permissão para executar esta ação!" em windows-1252.
const std::string& mensagemSemPermissao();

}  // namespace orbe
