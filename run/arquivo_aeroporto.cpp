#include "run/arquivo_aeroporto.h"

#include <system_error>

#include "base/arquivo_texto.h"
#include "base/nomes_arquivos.h"
#include "base/short_string.h"
#include "base/texto_util.h"

namespace orbe {

std::optional<std::string> lerCodigoAeroporto(const std::filesystem::path& pastaPrograma) {
    std::filesystem::path caminho = nomes::arquivoAeroporto(pastaPrograma);
    if (!sistema::existe(caminho)) return std::nullopt;
    // Só a primeira linha fica; o resto é lido só para o limite de tamanho valer.
    std::optional<std::string> primeira;
    paraCadaLinha(
        caminho,
        [&primeira](std::string_view linha) {
            if (!primeira) primeira.emplace(linha);
        },
        kLimiteLista);
    return primeira.value_or(std::string());
}

std::string gravarCodigoAeroporto(const std::filesystem::path& pastaPrograma,
                                  std::string_view resposta) {
    std::string codigo = maiusculasAZ(ShortString(resposta).view());
    gravarArquivoTexto(nomes::arquivoAeroporto(pastaPrograma), {codigo});
    return codigo;
}

}  // namespace orbe
