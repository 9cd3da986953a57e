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
        throw Erro("Pasta do programa inválida \"" + sistema::caminhoParaMensagem(*pastaDada) + "\": " +
                   sistema::motivoEmPortugues(erro) + ".");
    }
    return absoluta.lexically_normal();
}

void conferirPastaDoPrograma(const std::filesystem::path& pasta) {
    std::error_code erro;
    const auto estado = std::filesystem::status(pasta, erro);
    const std::string nome = "A pasta do programa \"" + sistema::caminhoParaMensagem(pasta) + "\"";
    if (estado.type() == std::filesystem::file_type::not_found) throw Erro(nome + " não existe.");
    if (erro) throw Erro(nome + " não pode ser usada: " + sistema::motivoEmPortugues(erro) + ".");
    if (estado.type() != std::filesystem::file_type::directory) throw Erro(nome + " não é uma pasta.");
}

}  // namespace orbe
