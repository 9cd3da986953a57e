#include <algorithm>

#include <openssl/evp.h>

#include "base/erro.h"
#include "base/md5.h"

namespace orbe {

namespace {

[[noreturn]] void falhaResumo() { throw ErroMd5("Não foi possível calcular o MD5 (libcrypto)."); }

}  // namespace

struct Md5::Estado {
    struct Libera {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Libera> contexto{EVP_MD_CTX_new()};
};

Md5::Md5() : estado_(std::make_unique<Estado>()) {
    if (!estado_->contexto || EVP_DigestInit_ex(estado_->contexto.get(), EVP_md5(), nullptr) != 1) falhaResumo();
}

Md5::~Md5() = default;

void Md5::acrescentar(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(estado_->contexto.get(), bytes.data(), bytes.size()) != 1) falhaResumo();
}

std::array<unsigned char, 16> Md5::concluir() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> resumo{};
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(estado_->contexto.get(), resumo.data(), &tamanho) != 1 || tamanho != 16) falhaResumo();
    std::array<unsigned char, 16> r{};
    std::copy_n(resumo.begin(), r.size(), r.begin());
    return r;
}

}  // namespace orbe
