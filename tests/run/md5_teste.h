#pragma once
// MD5 em maiúsculas pela OpenSSL, independente do código do sistema: o que o código de
// validação de um arquivo deve trazer. No Windows, onde o sistema não leva a OpenSSL, pela
// CNG do próprio Windows (base/md5.h): a comparação com o Linux sob o wine confere as duas.

#ifndef _WIN32
#include <openssl/evp.h>
#else
#include "base/md5.h"
#endif

#include <cstdio>
#include <string>

namespace orbe::teste {

inline std::string md5Maiusculo(const std::string& bytes) {
#ifndef _WIN32
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(bytes.data(), bytes.size(), resumo, &tamanho, EVP_md5(), nullptr);
#else
    Md5 calculo;
    calculo.acrescentar(bytes);
    const auto resumo = calculo.concluir();
    const unsigned int tamanho = static_cast<unsigned int>(resumo.size());
#endif
    std::string hex;
    char par[3];
    for (unsigned int i = 0; i < tamanho; ++i) {
        std::snprintf(par, sizeof par, "%02X", resumo[i]);
        hex += par;
    }
    return hex;
}

}  // namespace orbe::teste
