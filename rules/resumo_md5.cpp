#include "rules/resumo_md5.h"

#include <array>
#include <string_view>
#include <system_error>

#include "base/erro.h"
#include "base/md5.h"
#include "base/sistema.h"

namespace orbe {

namespace {

std::string hexadecimalMaiusculo(const std::array<unsigned char, 16>& bytes) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(2 * bytes.size());
    for (unsigned char b : bytes) {
        r += kDigitos[b >> 4];
        r += kDigitos[b & 0x0F];
    }
    return r;
}

}  // namespace

std::string resumoMd5DoArquivo(const std::filesystem::path& arquivo) {
    std::error_code erro;
    const sistema::ArquivoLeitura aberto(arquivo, erro);
    if (erro) throw Erro(sistema::mensagemFalhaLeitura(arquivo, erro));
    return resumoMd5DoArquivo(aberto, arquivo);
}

std::string resumoMd5DoArquivo(const sistema::ArquivoLeitura& aberto, const std::filesystem::path& nome,
                               std::stop_token parar) {
    // O MD5 vem de base/ (libcrypto no Linux, CNG no Windows); a falha dele nomeia o arquivo.
    try {
        Md5 resumo;
        const auto erro = aberto.lerDoInicio([&](std::string_view pedaco) {
            if (parar.stop_requested()) throw ResumoInterrompido{};
            resumo.acrescentar(pedaco);
        });
        if (erro) throw Erro(sistema::mensagemFalhaLeitura(nome, erro));
        return hexadecimalMaiusculo(resumo.concluir());
    } catch (const ErroMd5&) {
        throw Erro("Não foi possível calcular o MD5 do arquivo \"" + sistema::caminhoParaMensagem(nome) + "\".");
    }
}

}  // namespace orbe
