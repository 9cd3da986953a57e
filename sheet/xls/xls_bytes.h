#pragma once
// Inteiros e números little-endian lidos de bytes crus (arquivo composto e registros BIFF).
// Quem chama confere antes que os bytes existem.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orbe::planilha::bytes {

inline std::uint16_t u16(std::string_view b, std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[p]) |
                                      (static_cast<unsigned char>(b[p + 1]) << 8));
}

inline std::uint32_t u32(std::string_view b, std::size_t p) {
    return static_cast<std::uint32_t>(u16(b, p)) | (static_cast<std::uint32_t>(u16(b, p + 2)) << 16);
}

inline double f64(std::string_view b, std::size_t p) {
    std::uint64_t bits = static_cast<std::uint64_t>(u32(b, p)) | (static_cast<std::uint64_t>(u32(b, p + 4)) << 32);
    double valor = 0;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

}  // namespace orbe::planilha::bytes
