#include <windows.h>
#include <bcrypt.h>

#include "base/erro.h"
#include "base/md5.h"

namespace orbe {

namespace {

[[noreturn]] void falhaResumo() { throw ErroMd5("Não foi possível calcular o MD5 (CNG do Windows)."); }

bool ok(NTSTATUS s) { return s >= 0; }

}  // namespace

struct Md5::Estado {
    BCRYPT_ALG_HANDLE algoritmo = nullptr;
    BCRYPT_HASH_HANDLE resumo = nullptr;
    ~Estado() {
        if (resumo) ::BCryptDestroyHash(resumo);
        if (algoritmo) ::BCryptCloseAlgorithmProvider(algoritmo, 0);
    }
};

Md5::Md5() : estado_(std::make_unique<Estado>()) {
    // Objeto do resumo alocado pela própria CNG (Windows 7 em diante).
    if (!ok(::BCryptOpenAlgorithmProvider(&estado_->algoritmo, BCRYPT_MD5_ALGORITHM, nullptr, 0)) ||
        !ok(::BCryptCreateHash(estado_->algoritmo, &estado_->resumo, nullptr, 0, nullptr, 0, 0)))
        falhaResumo();
}

Md5::~Md5() = default;

void Md5::acrescentar(std::string_view bytes) {
    while (!bytes.empty()) {
        const ULONG parte = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<ULONG>(bytes.size());
        auto* dados = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        if (!ok(::BCryptHashData(estado_->resumo, dados, parte, 0))) falhaResumo();
        bytes.remove_prefix(parte);
    }
}

std::array<unsigned char, 16> Md5::concluir() {
    std::array<unsigned char, 16> r{};
    if (!ok(::BCryptFinishHash(estado_->resumo, r.data(), static_cast<ULONG>(r.size()), 0))) falhaResumo();
    return r;
}

}  // namespace orbe
