#include "base/pasta_programa.h"

#include <system_error>

#include "base/erro.h"
#include "base/sistema.h"

namespace orbe {

std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada) {
    if (!pastaDada) return sistema::pastaDoExecutavel();
    std::error_code erro;
    auto absoluta = std::filesystem::absolute(*pastaDada, erro);
    if (erro) {
        throw Erro("Pasta do programa inválida \"" + pastaDada->string() + "\": " +
                   sistema::motivoEmPortugues(erro) + ".");
    }
    return absoluta.lexically_normal();
}

}  // namespace orbe
