#pragma once
// O código de validação de uma planilha sem críticas: os 20 primeiros dígitos do MD5.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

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
// mensagem de erro. Com a parada pedida em `parar`, lança ResumoInterrompido (rules/resumo_md5.h).
ShortString chaveRecibo(const sistema::ArquivoLeitura& planilha, const std::filesystem::path& nome,
                        std::stop_token parar = {});

// O código que o usuário pôs no nome da planilha ao renomeá-la: "ORBE-" (ou "ORBE") e 20
// algarismos hexadecimais, ou 20 algarismos hexadecimais soltos (sem outro algarismo
// hexadecimal colado). Devolve os 20 algarismos em maiúsculas; vazio quando o nome não traz
// nenhum, ou traz dois diferentes (não se sabe qual vale).
std::optional<std::string> codigoNoNome(std::string_view nome);

struct ConferenciaCodigo {
    enum class Resultado { Confere, NaoConfere, SemCodigo };
    Resultado resultado = Resultado::SemCodigo;
    std::string doNome;    // vazio em SemCodigo
    std::string dosBytes;  // vazio em SemCodigo: sem código no nome, o arquivo nem é lido
};

// Confere se os bytes do arquivo dão o código que o nome traz. Só lê o arquivo; lança
// orbe::Erro (com o nome e o motivo) quando ele não pode ser lido.
ConferenciaCodigo conferirCodigoDoArquivo(const std::filesystem::path& arquivo);

}  // namespace orbe
