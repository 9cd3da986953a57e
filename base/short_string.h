#pragma once
// Texto curto: de 0 a 255 bytes de windows-1252, sem alocação.
// Guardar um texto mais longo conserva os seus primeiros 255 bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orbe {

class ShortString {
public:
    static constexpr std::size_t kMaximo = 255;

    ShortString() = default;
    ShortString(std::string_view texto) { atribuir(texto); }  // NOLINT: conversão implícita desejada
    ShortString(const char* texto) : ShortString(std::string_view(texto)) {}
    ShortString(const std::string& texto) : ShortString(std::string_view(texto)) {}
    // Copiar só os bytes usados: um registro de regra leva três textos curtos e é copiado a
    // cada célula, e a cópia padrão moveria os 256 bytes de cada um.
    ShortString(const ShortString& outro) noexcept : tamanho_(outro.tamanho_) {
        if (tamanho_ > 0) std::memcpy(dados_, outro.dados_, tamanho_);
    }
    ShortString& operator=(const ShortString& outro) noexcept {
        if (this != &outro) {
            tamanho_ = outro.tamanho_;
            if (tamanho_ > 0) std::memcpy(dados_, outro.dados_, tamanho_);
        }
        return *this;
    }

    ShortString& operator=(std::string_view texto) {
        atribuir(texto);
        return *this;
    }
    // Literais e std::string: sem estas, a atribuição seria ambígua com a cópia implícita.
    ShortString& operator=(const char* texto) { return *this = std::string_view(texto); }
    ShortString& operator=(const std::string& texto) { return *this = std::string_view(texto); }

    // Acrescenta ao fim; o que passar de 255 bytes se perde.
    ShortString& operator+=(std::string_view texto) {
        std::size_t cabe = kMaximo - tamanho_;
        std::size_t n = texto.size() < cabe ? texto.size() : cabe;
        if (n == 0) return *this;  // texto vazio pode vir com data() nulo
        std::memcpy(dados_ + tamanho_, texto.data(), n);
        tamanho_ = static_cast<std::uint8_t>(tamanho_ + n);
        return *this;
    }
    ShortString& operator+=(char c) { return *this += std::string_view(&c, 1); }

    std::string_view view() const { return {dados_, tamanho_}; }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }

    std::size_t size() const { return tamanho_; }
    bool empty() const { return tamanho_ == 0; }
    char operator[](std::size_t i) const { return dados_[i]; }
    char& operator[](std::size_t i) { return dados_[i]; }
    const char* data() const { return dados_; }
    char* begin() { return dados_; }
    char* end() { return dados_ + tamanho_; }
    const char* begin() const { return dados_; }
    const char* end() const { return dados_ + tamanho_; }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    // Sem esta, comparar com um literal ("OK") seria ambíguo entre as duas acima.
    friend bool operator==(const ShortString& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.view() == std::string_view(b); }

private:
    void atribuir(std::string_view texto) {
        std::size_t n = texto.size() < kMaximo ? texto.size() : kMaximo;
        // Um string_view vazio pode ter data() nulo, e memmove com nulo é indefinido.
        if (n > 0) std::memmove(dados_, texto.data(), n);
        tamanho_ = static_cast<std::uint8_t>(n);
    }

    std::uint8_t tamanho_ = 0;
    char dados_[kMaximo];
};

// Concatenação que já respeita o corte de 255.
inline ShortString operator+(ShortString a, std::string_view b) {
    a += b;
    return a;
}

}  // namespace orbe
