#include "rules/resumo_md5.h"

#include <string>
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
    Md5 resumo;
    const std::error_code erro =
        sistema::lerEmPedacos(arquivo, [&resumo](std::string_view pedaco) { resumo.acrescentar(pedaco); });
    if (erro) {
        throw Erro("Não foi possível ler o arquivo \"" + sistema::utf8DoCaminho(arquivo) + "\": " +
                   sistema::motivoEmPortugues(erro) + ".");
    }
    return hexadecimalMaiusculo(resumo.concluir());
}

}  // namespace orbe
