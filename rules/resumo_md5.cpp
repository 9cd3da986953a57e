#include "rules/resumo_md5.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "base/erro.h"
#include "base/sistema.h"

namespace orbe {

namespace {

struct LiberaContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using ContextoResumo = std::unique_ptr<EVP_MD_CTX, LiberaContexto>;

[[noreturn]] void falhaResumo(const std::filesystem::path& arquivo) {
    throw Erro("Não foi possível calcular o MD5 do arquivo \"" + sistema::caminhoParaMensagem(arquivo) + "\".");
}

std::string hexadecimalMaiusculo(const unsigned char* bytes, unsigned int quantos) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(2u * quantos);
    for (unsigned int k = 0; k < quantos; ++k) {
        r += kDigitos[bytes[k] >> 4];
        r += kDigitos[bytes[k] & 0x0F];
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

std::string resumoMd5DoArquivo(const sistema::ArquivoLeitura& aberto, const std::filesystem::path& nome) {
    ContextoResumo contexto(EVP_MD_CTX_new());
    if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_md5(), nullptr) != 1) falhaResumo(nome);
    bool falhou = false;
    const auto erro = aberto.lerDoInicio([&](std::string_view pedaco) {
        if (!falhou && EVP_DigestUpdate(contexto.get(), pedaco.data(), pedaco.size()) != 1) falhou = true;
    });
    if (erro) throw Erro(sistema::mensagemFalhaLeitura(nome, erro));
    if (falhou) falhaResumo(nome);

    std::array<unsigned char, EVP_MAX_MD_SIZE> resumo;
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(contexto.get(), resumo.data(), &tamanho) != 1) falhaResumo(nome);
    return hexadecimalMaiusculo(resumo.data(), tamanho);
}

}  // namespace orbe
