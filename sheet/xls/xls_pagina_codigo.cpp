#include "xls/xls_pagina_codigo.h"

#include <algorithm>
#include <array>

namespace orbe::planilha {

namespace {

struct PaginaDeUmByte {
    std::uint16_t numero;
    std::array<char16_t, 128> altos;  // bytes 80 a FF; abaixo de 80 é ASCII em todas
};

constexpr PaginaDeUmByte kPaginas[] = {
#include "xls/xls_paginas_codigo_tabelas.inc"
};

constexpr std::uint16_t kAscii = 367;

const PaginaDeUmByte* paginaDeUmByte(std::uint16_t pagina) {
    const auto achada = std::find_if(std::begin(kPaginas), std::end(kPaginas),
                                     [pagina](const PaginaDeUmByte& p) { return p.numero == pagina; });
    return achada == std::end(kPaginas) ? nullptr : achada;
}

}  // namespace

bool paginaDeCodigoConhecida(std::uint16_t pagina) { return pagina == kAscii || paginaDeUmByte(pagina); }

std::optional<std::u16string> utf16DaPaginaDeCodigo(std::uint16_t pagina, std::string_view bytes) {
    const PaginaDeUmByte* tabela = paginaDeUmByte(pagina);
    if (!tabela && pagina != kAscii) return std::nullopt;
    std::u16string r;
    r.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) r += static_cast<char16_t>(b);
        else r += tabela ? tabela->altos[b - 0x80] : u'\uFFFD';
    }
    return r;
}

}  // namespace orbe::planilha
