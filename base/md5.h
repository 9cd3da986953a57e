#pragma once
// MD5 (RFC 1321) aos pedaços: a libcrypto do OpenSSL no Linux, a CNG (bcrypt) do próprio
// Windows lá, sem levar o OpenSSL junto. Os resumos são os mesmos.

#include <array>
#include <memory>
#include <string_view>

#include "base/erro.h"

namespace orbe {

// Falha da própria biblioteca do resumo (sem nome de arquivo: quem chama o põe).
class ErroMd5 : public Erro {
public:
    using Erro::Erro;
};

class Md5 {
public:
    // Lançam ErroMd5 se a biblioteca falhar.
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void acrescentar(std::string_view bytes);
    // Depois de concluir, o objeto não aceita mais bytes.
    std::array<unsigned char, 16> concluir();

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace orbe
