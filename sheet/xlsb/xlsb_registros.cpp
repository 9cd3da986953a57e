/*
 * Splits a part into records and reads their fields. proximo gets its bytes through garantir,
 * which refills buffer_ in pieces of 64 KiB, and hands out a view into that buffer. CursorXlsb
 * then walks through one record, and a field that does not fit gives nothing and leaves the
 * reaction to the caller.
 */
#include "xlsb/xlsb_registros.h"

#include <cstring>

#include "base/erro.h"
#include "xls/xls_bytes.h"

namespace orbe::planilha {

namespace {

constexpr std::size_t kPedaco = 64 * 1024;

}  // namespace

LeitorRegistrosXlsb::LeitorRegistrosXlsb(LeitorParte parte, std::string descricaoUtf8)
    : parte_(std::move(parte)), descricao_(std::move(descricaoUtf8)) {}

void LeitorRegistrosXlsb::falhar(const std::string& motivoUtf8) const {
    throw Erro(descricao_ + ": " + motivoUtf8 + ".");
}

// Deixa ao menos `bytes` bytes a partir de posicao_; false se a parte acabar antes.
bool LeitorRegistrosXlsb::garantir(std::size_t bytes) {
    while (buffer_.size() - posicao_ < bytes) {
        if (fimDaParte_) return false;
        // Drops what was consumed before growing, so the buffer does not pile up old records. This
        // moves the bytes and is why earlier views stop being valid.
        if (posicao_ > 0) {
            buffer_.erase(0, posicao_);
            posicao_ = 0;
        }
        const std::size_t antes = buffer_.size();
        buffer_.resize(antes + kPedaco);
        const std::size_t lidos = parte_.ler(buffer_.data() + antes, kPedaco);
        buffer_.resize(antes + lidos);
        // Only a read of 0 bytes is the end; after a short one the loop asks again.
        fimDaParte_ = lidos == 0;
    }
    return true;
}

// The lowest 7 bits come first: 0x91 0x01 gives 17 + 128 = 145. False means that the part ended; a
// last allowed byte that still announces another one throws.
bool LeitorRegistrosXlsb::inteiroDeSeteBits(std::size_t maximoBytes, std::uint32_t& valor) {
    valor = 0;
    for (std::size_t i = 0; i < maximoBytes; ++i) {
        if (!garantir(1)) return false;
        const auto b = static_cast<unsigned char>(buffer_[posicao_++]);
        valor |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return true;
    }
    falhar("um registro tem o tipo ou o tamanho mal escrito");
}

bool LeitorRegistrosXlsb::proximo(RegistroXlsb& registro) {
    // Ending exactly between two records is the normal end; running out after this point is an
    // error.
    if (!garantir(1)) return false;
    std::uint32_t tipo = 0, tamanho = 0;
    if (!inteiroDeSeteBits(2, tipo) || !inteiroDeSeteBits(4, tamanho))
        falhar("a parte termina no meio de um registro");
    // Tested before garantir, since four size bytes can ask for up to 268435455 bytes.
    if (tamanho > kMaiorRegistro)
        falhar("um registro de " + std::to_string(tamanho) + " bytes passa do limite de " +
               std::to_string(kMaiorRegistro) + " bytes");
    if (!garantir(tamanho)) falhar("a parte termina no meio de um registro");
    registro.tipo = tipo;
    registro.dados = std::string_view(buffer_).substr(posicao_, tamanho);
    posicao_ += tamanho;
    return true;
}

std::optional<std::uint8_t> CursorXlsb::u8() {
    if (restante() < 1) return std::nullopt;
    return static_cast<std::uint8_t>(dados_[posicao_++]);
}

std::optional<std::uint16_t> CursorXlsb::u16() {
    if (restante() < 2) return std::nullopt;
    const auto v = bytes::u16(dados_, posicao_);
    posicao_ += 2;
    return v;
}

std::optional<std::uint32_t> CursorXlsb::u32() {
    if (restante() < 4) return std::nullopt;
    const auto v = bytes::u32(dados_, posicao_);
    posicao_ += 4;
    return v;
}

std::optional<double> CursorXlsb::f64() {
    if (restante() < 8) return std::nullopt;
    const double v = bytes::f64(dados_, posicao_);
    posicao_ += 8;
    return v;
}

std::optional<std::u16string> CursorXlsb::texto() {
    const auto quantidade = u32();
    // Halves what is left instead of doubling the count, which could overflow: 10 bytes left hold
    // at most 5 characters.
    if (!quantidade || *quantidade > restante() / 2) return std::nullopt;
    std::u16string r(*quantidade, u'\0');
    for (std::uint32_t i = 0; i < *quantidade; ++i) r[i] = static_cast<char16_t>(bytes::u16(dados_, posicao_ + 2 * i));
    posicao_ += 2 * static_cast<std::size_t>(*quantidade);
    return r;
}

std::optional<std::u16string> CursorXlsb::textoAnulavel() {
    // Looks without advancing, so that texto can still read the same count.
    if (restante() >= 4 && bytes::u32(dados_, posicao_) == 0xFFFFFFFFu) {
        posicao_ += 4;
        return std::u16string();
    }
    return texto();
}

bool CursorXlsb::pular(std::size_t bytes) {
    if (restante() < bytes) return false;
    posicao_ += bytes;
    return true;
}

}  // namespace orbe::planilha
