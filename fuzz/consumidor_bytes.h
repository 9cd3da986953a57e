#pragma once
// Tira valores da entrada de um alvo, do começo para o fim; acabada a entrada, tudo vem
// zero ou vazio (a mesma entrada sempre dá os mesmos valores, no libFuzzer e na repetição).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbe::fuzz {

class ConsumidorBytes {
public:
    ConsumidorBytes(const std::uint8_t* dados, std::size_t tamanho)
        : resto_(reinterpret_cast<const char*>(dados), tamanho) {}

    std::uint8_t byte() {
        if (resto_.empty()) return 0;
        auto b = static_cast<std::uint8_t>(resto_.front());
        resto_.remove_prefix(1);
        return b;
    }

    bool logico() { return (byte() & 1) != 0; }

    // Um texto de até `maximo` bytes, com o tamanho no primeiro byte.
    std::string_view texto(std::size_t maximo = 255) {
        std::size_t n = byte();
        if (n > maximo) n = maximo;
        return pedaco(n);
    }

    // Um pedaço maior, com o tamanho em dois bytes.
    std::string_view bloco() {
        std::size_t n = byte();
        n = (n << 8) | byte();
        return pedaco(n);
    }

    std::string_view resto() {
        auto r = resto_;
        resto_ = {};
        return r;
    }

    bool vazio() const { return resto_.empty(); }

private:
    std::string_view pedaco(std::size_t n) {
        if (n > resto_.size()) n = resto_.size();
        auto p = resto_.substr(0, n);
        resto_.remove_prefix(n);
        return p;
    }

    std::string_view resto_;
};

}  // namespace orbe::fuzz
