#pragma once
// Apoio dos alvos de fuzzing: uma pasta temporária (apagada ao fim) e a gravação dos bytes
// da entrada num arquivo dela.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orbe::fuzz {

class PastaFuzz {
public:
    PastaFuzz();
    PastaFuzz(const PastaFuzz&) = delete;
    PastaFuzz& operator=(const PastaFuzz&) = delete;
    ~PastaFuzz();

    const std::filesystem::path& caminho() const { return caminho_; }

    // Grava os bytes num arquivo da pasta e devolve o caminho.
    std::filesystem::path gravar(std::string_view nome, const std::uint8_t* dados, std::size_t tamanho) const;
    std::filesystem::path gravar(std::string_view nome, std::string_view bytes) const;

    // Apaga tudo o que está dentro da pasta, que continua existindo.
    void esvaziar() const;

private:
    std::filesystem::path caminho_;
};

// A pasta de uma entrada: a mesma pasta do processo inteiro, recebida vazia e deixada vazia
// (criar e apagar uma pasta a cada entrada custava mais que ler muitas das entradas).
// Cada entrada começa do mesmo estado, como se a pasta fosse nova: um achado se reproduz
// sozinho, fora da corrida.
class PastaDaEntrada {
public:
    PastaDaEntrada();
    PastaDaEntrada(const PastaDaEntrada&) = delete;
    PastaDaEntrada& operator=(const PastaDaEntrada&) = delete;
    ~PastaDaEntrada();

    const std::filesystem::path& caminho() const { return pasta_.caminho(); }
    std::filesystem::path gravar(std::string_view nome, const std::uint8_t* dados, std::size_t tamanho) const {
        return pasta_.gravar(nome, dados, tamanho);
    }
    std::filesystem::path gravar(std::string_view nome, std::string_view bytes) const {
        return pasta_.gravar(nome, bytes);
    }

private:
    const PastaFuzz& pasta_;
};

}  // namespace orbe::fuzz
