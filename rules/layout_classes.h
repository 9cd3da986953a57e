#pragma once
// Leiaute das planilhas por classe de aeroporto (anexo 1 a 7 = classes I a VII):
// quantas colunas, onde terminam as colunas de nota e onde fica cada coluna fixa.
// A execução da validação usa estas constantes para escolher a regra de cada coluna.

#include <array>
#include <cstdint>
#include <optional>

namespace orbe::layout {

inline constexpr int kClasses = 7;

// Colunas da planilha por classe, I a VII.
inline constexpr std::array<int, kClasses> kColunasPorClasse = {53, 52, 52, 51, 49, 31, 49};

// As colunas fixas, na ordem da planilha; nota_geral só existe nas classes I a IV.
enum class ColunaFixa : std::uint8_t {
    aeroporto = 1,
    dia_voo,
    dia_entrevista,
    hora_entrevista,
    local_entrevista,
    nome_pesq,
    nome_pax,
    contato_pax,
    genero,
    idade,
    escolaridade,
    tipo_voo,
    num_voo,
    empresa_aerea,
    qt_embarque,
    destino_final,
    tipo_acesso,
    conexao_pax,
    nota_geral,
};

inline constexpr bool classeValida(int anexo) { return anexo >= 1 && anexo <= kClasses; }

// Número de colunas da classe; 0 fora de 1 a 7.
inline constexpr int quantidadeColunas(int anexo) {
    return classeValida(anexo) ? kColunasPorClasse[static_cast<std::size_t>(anexo - 1)] : 0;
}

inline constexpr bool temNotaGeral(int anexo) { return anexo >= 1 && anexo <= 4; }

// Quantas colunas fixas a classe tem: 19 com nota_geral, 18 sem.
inline constexpr int quantidadeColunasFixas(int anexo) {
    if (!classeValida(anexo)) return 0;
    return temNotaGeral(anexo) ? 19 : 18;
}

// As colunas de nota são as posições 1 a colunasNota(anexo).
inline constexpr int colunasNota(int anexo) {
    return quantidadeColunas(anexo) - quantidadeColunasFixas(anexo);
}

inline constexpr bool colunaDeNota(int anexo, int posicao) {
    return classeValida(anexo) && posicao >= 1 && posicao <= colunasNota(anexo);
}

// Posição (1 = primeira coluna) da coluna fixa na classe; 0 quando a classe não a tem.
inline constexpr int posicaoColunaFixa(int anexo, ColunaFixa coluna) {
    int k = static_cast<int>(coluna);
    if (k > quantidadeColunasFixas(anexo)) return 0;
    return colunasNota(anexo) + k;
}

// A coluna fixa que ocupa a posição; vazio para coluna de nota ou posição fora da planilha.
inline constexpr std::optional<ColunaFixa> colunaFixaNaPosicao(int anexo, int posicao) {
    int k = posicao - colunasNota(anexo);
    if (!classeValida(anexo) || k < 1 || k > quantidadeColunasFixas(anexo)) return std::nullopt;
    return static_cast<ColunaFixa>(k);
}

}  // namespace orbe::layout
