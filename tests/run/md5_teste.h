#pragma once
// MD5 pela OpenSSL, em maiúsculas, independente do código do sistema: o que o código de
// validação de um arquivo deve trazer.

#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace orbe::teste {

inline std::string md5Maiusculo(const std::string& bytes) {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(bytes.data(), bytes.size(), resumo, &tamanho, EVP_md5(), nullptr);
    std::string hex;
    char par[3];
    for (unsigned int i = 0; i < tamanho; ++i) {
        std::snprintf(par, sizeof par, "%02X", resumo[i]);
        hex += par;
    }
    return hex;
}

}  // namespace orbe::teste
