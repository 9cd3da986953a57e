#include "rules/resumo_md5.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "base/erro.h"
#include "base/sistema.h"

namespace orbe {

namespace {

struct FechaArquivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using ArquivoAberto = std::unique_ptr<std::FILE, FechaArquivo>;

struct LiberaContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using ContextoResumo = std::unique_ptr<EVP_MD_CTX, LiberaContexto>;

[[noreturn]] void falhaArquivo(const char* acao, const std::filesystem::path& arquivo, int erro) {
    throw Erro(std::string("Não foi possível ") + acao + " o arquivo \"" + arquivo.string() + "\": " +
               sistema::motivoEmPortugues(std::error_code(erro, std::generic_category())) + ".");
}

[[noreturn]] void falhaResumo(const std::filesystem::path& arquivo) {
    throw Erro("Não foi possível calcular o MD5 do arquivo \"" + arquivo.string() + "\".");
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
    errno = 0;
    ArquivoAberto f(std::fopen(arquivo.c_str(), "rb"));
    if (!f) falhaArquivo("abrir", arquivo, errno);

    ContextoResumo contexto(EVP_MD_CTX_new());
    if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_md5(), nullptr) != 1) falhaResumo(arquivo);

    std::array<unsigned char, 64 * 1024> bloco;
    for (;;) {
        std::size_t lidos = std::fread(bloco.data(), 1, bloco.size(), f.get());
        if (lidos > 0 && EVP_DigestUpdate(contexto.get(), bloco.data(), lidos) != 1) {
            falhaResumo(arquivo);
        }
        if (lidos < bloco.size()) {
            // Uma pasta abre com fopen e só falha aqui, na leitura.
            if (std::ferror(f.get())) falhaArquivo("ler", arquivo, errno);
            break;
        }
    }

    std::array<unsigned char, EVP_MAX_MD_SIZE> resumo;
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(contexto.get(), resumo.data(), &tamanho) != 1) falhaResumo(arquivo);
    return hexadecimalMaiusculo(resumo.data(), tamanho);
}

}  // namespace orbe
