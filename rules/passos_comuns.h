#pragma once
// Os passos que toda regra de campo faz antes do seu próprio teste, e a forma comum das
// mensagens de recusa. As diferenças de cada regra ficam na tabela de perfis abaixo.

#include <initializer_list>
#include <string_view>

#include "base/short_string.h"
#include "rules/boHVL_C.h"

namespace orbe::regras {

enum class FormaValor : std::uint8_t {
    Texto,            // valor = o próprio texto
    EntreApostrofos,  // valor = o texto entre apóstrofos
    SoNaAceitacao,    // registro fica como nasceu; a regra preenche ao aceitar
};

struct PerfilRegra {
    bool trocaCaracteres;   // ' e " viram ´, \ vira /
    bool maiusculas;        // só a-z viram A-Z
    FormaValor valor;
    bool vazioPorExtenso;   // texto vazio aparece como "Vazio" na mensagem
};

namespace perfil {
inline constexpr PerfilRegra nota{true, false, FormaValor::Texto, true};
inline constexpr PerfilRegra tipoVoo{true, true, FormaValor::EntreApostrofos, true};
inline constexpr PerfilRegra sexo{true, true, FormaValor::EntreApostrofos, true};
inline constexpr PerfilRegra idade{true, false, FormaValor::Texto, false};
inline constexpr PerfilRegra escolaridade{true, true, FormaValor::Texto, false};
inline constexpr PerfilRegra tipoAcesso{true, false, FormaValor::Texto, false};
inline constexpr PerfilRegra notaGeral{true, false, FormaValor::Texto, false};
inline constexpr PerfilRegra qtEmbarque{true, false, FormaValor::Texto, false};
inline constexpr PerfilRegra numeroVoo{true, false, FormaValor::Texto, true};
inline constexpr PerfilRegra aeroporto{true, true, FormaValor::EntreApostrofos, true};
inline constexpr PerfilRegra empresa{true, true, FormaValor::EntreApostrofos, false};
inline constexpr PerfilRegra data{true, false, FormaValor::EntreApostrofos, false};
inline constexpr PerfilRegra hora{true, false, FormaValor::Texto, false};
inline constexpr PerfilRegra localEntrevista{true, true, FormaValor::EntreApostrofos, false};
inline constexpr PerfilRegra nome{true, false, FormaValor::EntreApostrofos, false};
inline constexpr PerfilRegra conexaoPax{false, true, FormaValor::SoNaAceitacao, true};
}  // namespace perfil

// ' → ´ (0xB4), " → ´, \ → /; um caractere por outro, o tamanho não muda.
void trocarCaracteres(ShortString& texto);

// Só a-z viram A-Z, no próprio texto (sem alocar).
void maiusculasNoLugar(ShortString& texto);

// Passos 1 e 2 conforme o perfil, no próprio texto.
void normalizar(ShortString& texto, const PerfilRegra& perfil);

// Passos 3 e 4: "OK", sucesso, valor e dado conforme o perfil.
TSubVoHVL resultadoPadrao(const ShortString& texto, const PerfilRegra& perfil);

// Passos 1 a 4 de uma vez; texto sai normalizado.
TSubVoHVL iniciarRegra(ShortString& texto, const PerfilRegra& perfil);

ShortString entreApostrofos(std::string_view texto);

// O texto que a mensagem mostra: "Vazio" no lugar do vazio, onde o perfil manda.
std::string_view textoMostrado(std::string_view texto, const PerfilRegra& perfil);

// sucesso falso e mensagem "Valor [" + mostrado + as partes finais (cortada em 255).
void recusar(TSubVoHVL& registro, std::string_view mostrado,
             std::initializer_list<std::string_view> partesFinais);

void anularValor(TSubVoHVL& registro);  // valor = "null"

}  // namespace orbe::regras
