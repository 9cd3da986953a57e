#pragma once
// O código de validação de uma planilha sem críticas: os 20 primeiros dígitos do MD5.

#include <filesystem>

#include "base/short_string.h"
#include "base/sistema.h"
#include "rules/boHVL_C.h"

namespace orbe {

inline constexpr std::size_t kTamanhoCodigoValidacao = 20;

// i (a quantidade de linhas) não entra no código. Lança orbe::Erro quando o arquivo
// não pode ser lido.
ShortString chaveRecibo(const TboHVLConcessionaria& regras, int i,
                        const std::filesystem::path& fileName);

// O mesmo pelo arquivo já aberto, lido do primeiro ao último byte; `nome` só entra na
// mensagem de erro.
ShortString chaveRecibo(const sistema::ArquivoLeitura& planilha, const std::filesystem::path& nome);

}  // namespace orbe
