#pragma once
// Os registros BIFF12 das partes de um .xlsb: tipo e tamanho em inteiros de 7 bits por byte
// (o bit alto diz que segue outro byte; o tipo em até 2 bytes, o tamanho em até 4), depois os
// dados. Lidos aos pedaços da parte do zip: só o registro atual fica na memória. Toda leitura
// de dentro de um registro é conferida contra o tamanho dele.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zip/zip_leitor.h"

namespace orbe::planilha {

struct RegistroXlsb {
    std::uint32_t tipo = 0;
    std::string_view dados;  // vale até o próximo registro
};

class LeitorRegistrosXlsb {
public:
    // O maior registro aceito: uma célula de 32 767 caracteres com formatação cabe com folga.
    static constexpr std::size_t kMaiorRegistro = 4u << 20;

    // `descricaoUtf8` começa as mensagens ("O arquivo …, planilha "X"" ou "… A parte …").
    LeitorRegistrosXlsb(LeitorParte parte, std::string descricaoUtf8);

    // O próximo registro; false no fim da parte. Lança orbe::Erro se a parte terminar no
    // meio de um registro ou ele passar do limite.
    bool proximo(RegistroXlsb& registro);

    [[noreturn]] void falhar(const std::string& motivoUtf8) const;

private:
    bool garantir(std::size_t bytes);
    bool inteiroDeSeteBits(std::size_t maximoBytes, std::uint32_t& valor);

    LeitorParte parte_;
    std::string descricao_;
    std::string buffer_;
    std::size_t posicao_ = 0;
    bool fimDaParte_ = false;
};

// Leitura conferida dos campos de um registro, em ordem.
class CursorXlsb {
public:
    explicit CursorXlsb(std::string_view dados) : dados_(dados) {}

    std::optional<std::uint8_t> u8();
    std::optional<std::uint16_t> u16();
    std::optional<std::uint32_t> u32();
    std::optional<double> f64();
    // XLWideString: contagem de 32 bits e os caracteres UTF-16; nada se não couber.
    std::optional<std::u16string> texto();
    // XLNullableWideString: a contagem 0xFFFFFFFF é o texto nulo (vazio).
    std::optional<std::u16string> textoAnulavel();
    bool pular(std::size_t bytes);
    std::size_t restante() const { return dados_.size() - posicao_; }

private:
    std::string_view dados_;
    std::size_t posicao_ = 0;
};

}  // namespace orbe::planilha
