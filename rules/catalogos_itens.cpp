#include "rules/catalogos_itens.h"

#include <algorithm>
#include <array>
#include <span>

#include "rules/layout_classes.h"

namespace orbe {

namespace {

constexpr std::array<std::string_view, 34> kNotasI = {
    "item_12_1", "item_12_2", "item_12_3", "item_13_1", "item_13_2", "item_14_1", "item_14_2",
    "item_14_3", "item_14_4", "item_15",   "item_16",   "item_17_1", "item_17_2", "item_17_3",
    "item_17_4", "item_18_1", "item_18_2", "item_19",   "item_20",   "item_21",   "item_22_1",
    "item_22_2", "item_23",   "item_24_1", "item_24_2", "item_25_1", "item_25_2", "item_26",
    "item_27",   "item_28_1", "item_28_2", "item_29_1", "item_29_2", "item_30"};

constexpr std::array<std::string_view, 33> kNotasII = {
    "item_14_1", "item_14_2", "item_14_3", "item_15_1", "item_15_2", "item_16_1", "item_16_2",
    "item_16_3", "item_16_4", "item_17",   "item_18",   "item_19",   "item_20",   "item_21_1",
    "item_21_2", "item_21_3", "item_21_4", "item_22_1", "item_22_2", "item_23",   "item_24_1",
    "item_24_2", "item_25",   "item_26_1", "item_26_2", "item_27_1", "item_27_2", "item_28",
    "item_29",   "item_30_1", "item_30_2", "item_31",   "item_32"};

constexpr std::array<std::string_view, 33> kNotasIII = {
    "item_11_1", "item_11_2", "item_11_3", "item_12_1", "item_12_2", "item_13_1", "item_13_2",
    "item_13_3", "item_13_4", "item_14",   "item_15",   "item_16",   "item_17",   "item_18_1",
    "item_18_2", "item_18_3", "item_18_4", "item_19_1", "item_19_2", "item_20",   "item_21_1",
    "item_21_2", "item_22",   "item_23_1", "item_23_2", "item_24_1", "item_24_2", "item_25",
    "item_26",   "item_27_1", "item_27_2", "item_28",   "item_29"};

constexpr std::array<std::string_view, 32> kNotasIV = {
    "item_13_1", "item_13_2", "item_13_3", "item_14_1", "item_14_2", "item_15_1", "item_15_2",
    "item_15_3", "item_15_4", "item_16",   "item_17",   "item_18",   "item_19",   "item_20_1",
    "item_20_2", "item_20_3", "item_20_4", "item_21_1", "item_21_2", "item_22",   "item_23_1",
    "item_23_2", "item_24",   "item_25_1", "item_25_2", "item_26_1", "item_26_2", "item_27",
    "item_28",   "item_29_1", "item_29_2", "item_30"};

constexpr std::array<std::string_view, 31> kNotasV = {
    "item_8",  "item_9",  "item_10", "item_11", "item_12", "item_13", "item_14_1", "item_14_2",
    "item_15_1", "item_15_2", "item_16", "item_17", "item_18", "item_19", "item_20", "item_21",
    "item_22", "item_23", "item_24", "item_25", "item_26", "item_27", "item_28", "item_29",
    "item_30", "item_31", "item_32", "item_33", "item_34", "item_35", "item_36"};

constexpr std::array<std::string_view, 13> kNotasVI = {
    "item_7",  "item_8",  "item_9",  "item_10", "item_11", "item_12", "item_13",
    "item_14", "item_15", "item_16", "item_17", "item_18", "item_19"};

constexpr std::array<std::string_view, 31> kNotasVII = {
    "item_1",  "item_2",  "item_3",  "item_4",  "item_5",  "item_6",  "item_7_1", "item_7_2",
    "item_8_1", "item_8_2", "item_9", "item_10", "item_11", "item_12", "item_13", "item_14",
    "item_15", "item_16", "item_17", "item_18", "item_19", "item_20", "item_21", "item_22",
    "item_23", "item_24", "item_25", "item_26", "item_27", "item_28", "item_29"};

// Na ordem de layout::ColunaFixa.
constexpr std::array<std::string_view, 19> kColunasFixas = {
    "aeroporto",   "dia_voo",      "dia_entrevista", "hora_entrevista", "local_entrevista",
    "nome_pesq",   "nome_pax",     "contato_pax",    "genero",          "idade",
    "escolaridade", "tipo_voo",    "num_voo",        "empresa_aerea",   "qt_embarque",
    "destino_final", "tipo_acesso", "conexao_pax",   "nota_geral"};

constexpr std::array<std::uint8_t, 8> kConexaoIV = {8, 9, 13, 24, 25, 26, 27, 29};
constexpr std::array<std::uint8_t, 10> kConexaoVeVII = {1, 2, 3, 15, 20, 21, 22, 23, 26, 27};
constexpr std::array<std::uint8_t, 3> kConexaoVI = {10, 11, 12};

constexpr std::span<const std::string_view> notasDaClasse(std::uint8_t anexo) {
    switch (anexo) {
        case 1: return kNotasI;
        case 2: return kNotasII;
        case 3: return kNotasIII;
        case 4: return kNotasIV;
        case 5: return kNotasV;
        case 6: return kNotasVI;
        case 7: return kNotasVII;
        default: return {};
    }
}

constexpr std::span<const std::uint8_t> conexaoDaClasse(std::uint8_t anexo) {
    switch (anexo) {
        case 4: return kConexaoIV;
        case 5:
        case 7: return kConexaoVeVII;
        case 6: return kConexaoVI;
        default: return {};
    }
}

// As tabelas de nota têm de bater com o leiaute que a execução usa.
static_assert(static_cast<int>(kNotasI.size()) == layout::colunasNota(1));
static_assert(static_cast<int>(kNotasII.size()) == layout::colunasNota(2));
static_assert(static_cast<int>(kNotasIII.size()) == layout::colunasNota(3));
static_assert(static_cast<int>(kNotasIV.size()) == layout::colunasNota(4));
static_assert(static_cast<int>(kNotasV.size()) == layout::colunasNota(5));
static_assert(static_cast<int>(kNotasVI.size()) == layout::colunasNota(6));
static_assert(static_cast<int>(kNotasVII.size()) == layout::colunasNota(7));

}  // namespace

std::string_view nomeColuna(std::uint8_t anexo, std::uint8_t i) {
    if (!layout::classeValida(anexo) || i == 0) return {};
    auto notas = notasDaClasse(anexo);
    if (i <= notas.size()) return notas[i - 1u];
    if (auto fixa = layout::colunaFixaNaPosicao(anexo, i)) {
        return kColunasFixas[static_cast<std::size_t>(*fixa) - 1u];
    }
    // Resposta herdada dos catálogos das classes IV a VII, logo após a última coluna.
    if (anexo >= 4 && i == layout::quantidadeColunas(anexo) + 1) return "ERRO";
    return {};
}

ShortString itensNota(std::uint8_t anexo, std::uint8_t i) { return ShortString(nomeColuna(anexo, i)); }

bool itemDeConexao(std::uint8_t anexo, std::uint8_t i) {
    auto itens = conexaoDaClasse(anexo);
    return std::find(itens.begin(), itens.end(), i) != itens.end();
}

bool itemDeZeroADez(std::uint8_t anexo, std::uint8_t i) {
    return (anexo == 5 || anexo == 7) && i >= 29 && i <= 31;
}

}  // namespace orbe
