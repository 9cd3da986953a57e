#include "base/pasta_programa.h"

#include <string>
#include <system_error>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/sistema.h"

namespace orbe {

namespace {

std::filesystem::path pastaDada(const std::filesystem::path& dada) {
    std::error_code erro;
    auto absoluta = std::filesystem::absolute(dada, erro);
    if (erro) {
        throw Erro("Pasta do programa inválida \"" + sistema::caminhoParaMensagem(dada) + "\": " +
                   sistema::motivoEmPortugues(erro) + ".");
    }
    return absoluta.lexically_normal();
}

// Copia as listas que faltam; a cópia passa pela gravação atômica: uma lista pela metade
// nunca fica no lugar.
void semearListas(const std::filesystem::path& pasta, const std::filesystem::path& pastaExecutavel) {
    const auto origens = pastasDasListasDoPacote(pastaExecutavel);
    for (const char* nome : kListasDoPacote) {
        const auto destino = pasta / nome;
        std::error_code erro;
        if (std::filesystem::exists(destino, erro) || erro) continue;
        for (const auto& origem : origens) {
            if (!std::filesystem::is_regular_file(origem / nome, erro)) continue;
            gravarArquivoAtomico(destino, lerArquivoInteiro(origem / nome));
            break;
        }
    }
}

}  // namespace

std::vector<std::filesystem::path> pastasDasListasDoPacote(const std::filesystem::path& pastaExecutavel) {
    return {pastaExecutavel, (pastaExecutavel.parent_path() / "share" / "orbe-validador").lexically_normal()};
}

std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& dada,
                                      const std::filesystem::path& pastaExecutavel,
                                      const std::filesystem::path& pastaUsuario) {
    if (dada) return pastaDada(*dada);
    if (sistema::pastaPermiteGravar(pastaExecutavel)) return pastaExecutavel;
    std::error_code erro;
    std::filesystem::create_directories(pastaUsuario, erro);
    if (erro) {
        throw Erro("Não foi possível criar a pasta do programa \"" + sistema::caminhoParaMensagem(pastaUsuario) +
                   "\": " + sistema::motivoEmPortugues(erro) + ".");
    }
    semearListas(pastaUsuario, pastaExecutavel);
    return pastaUsuario;
}

std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& dada) {
    if (dada) return pastaDada(*dada);
    const auto executavel = sistema::pastaDoExecutavel();
    // A pasta do usuário só é procurada quando a do executável não serve (HOME pode faltar).
    if (sistema::pastaPermiteGravar(executavel)) return executavel;
    return pastaDoPrograma(std::nullopt, executavel, sistema::pastaDoUsuario());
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
