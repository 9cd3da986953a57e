/*
 * Writes a zip package in sequence, never going back, to a callback that receives the bytes. A
 * part enters whole (gravarParte), already compressed (acrescentarComprimida) or as it is produced
 * (abrirParte, then fecharParte). Each one leaves an entry with its name, totals and offset, which
 * concluir() turns into the central directory. Parts can't overlap, because posicao_ counts the
 * bytes emitted so far and the offsets come from it.
 */
#include "escrita/zip_escrita.h"

#include "base/erro.h"

namespace orbe::planilha {

namespace {

// The largest value the 32-bit size and offset fields can hold; exactly this value is still
// accepted.
constexpr std::uint64_t kLimite32 = 0xFFFFFFFFull;
constexpr std::uint16_t kVersao = 20;            // 2.0: deflate
constexpr std::uint16_t kComDescritor = 1 << 3;  // CRC e tamanhos depois dos dados
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kHora = 0;               // 00:00:00
// Packed as years since 1980, month and day in 7, 4 and 5 bits.
constexpr std::uint16_t kData = (0 << 9) | (1 << 5) | 1;  // 01/01/1980: o pacote não muda com o relógio

void u16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// Takes 64 bits but writes only the lower 32, lowest byte first; sizes and offsets must therefore
// be checked against kLimite32 before the file is complete.
void u32(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

[[noreturn]] void grandeDemais() {
    throw Erro("o arquivo passaria de 4 GiB, o maior que este gravador faz; valide a pesquisa em partes menores");
}

}  // namespace

EscritaZip::EscritaZip(std::function<void(std::string_view)> saida) : saida_(std::move(saida)) {}

void EscritaZip::emitir(std::string_view bytes) {
    saida_(bytes);
    // Advances only after the callback returns, so bytes whose delivery threw aren't counted.
    posicao_ += bytes.size();
}

void EscritaZip::conferirTamanhos(const Entrada& e) {
    if (e.resumo.original > kLimite32 || e.resumo.comprimido > kLimite32 || e.posicao > kLimite32) grandeDemais();
}

// With a descriptor the CRC and sizes aren't known yet, so they go as zero here, and bit 3 of the
// flags tells the reader to find them after the data.
void EscritaZip::cabecalhoLocal(const Entrada& e) {
    std::string h;
    u32(h, 0x04034b50);
    u16(h, kVersao);
    u16(h, e.comDescritor ? kComDescritor : 0);
    u16(h, kDeflate);
    u16(h, kHora);
    u16(h, kData);
    u32(h, e.comDescritor ? 0 : e.resumo.crc);
    u32(h, e.comDescritor ? 0 : e.resumo.comprimido);
    u32(h, e.comDescritor ? 0 : e.resumo.original);
    u16(h, static_cast<std::uint16_t>(e.nome.size()));
    u16(h, 0);
    h += e.nome;
    emitir(h);
}

void EscritaZip::gravarParte(std::string_view nome, std::string_view conteudo) {
    Entrada e{std::string(nome), {}, posicao_, false};
    // Compressed in memory first so that the header can carry the real totals, and so that a part
    // over the limit is refused before any of its bytes go out.
    const std::string comprimido = comprimirInteiro(conteudo, e.resumo);
    conferirTamanhos(e);
    cabecalhoLocal(e);
    emitir(comprimido);
    entradas_.push_back(std::move(e));
}

CompressaoParte& EscritaZip::abrirParte(std::string_view nome) {
    // The offset is taken before the header is emitted, because the central directory must point
    // to the header, not to the data.
    Entrada e{std::string(nome), {}, posicao_, true};
    if (e.posicao > kLimite32) grandeDemais();
    cabecalhoLocal(e);
    entradas_.push_back(std::move(e));
    // Só o trabalhador escreve no pacote até fecharParte(): a posição segue certa.
    aberta_ = std::make_unique<CompressaoParte>([this](std::string_view bytes) { emitir(bytes); }, true);
    return *aberta_;
}

// Needs a part opened by abrirParte() and no other added since, as it fills in the last entry.
void EscritaZip::fecharParte() {
    Entrada& e = entradas_.back();
    // Joins the worker, so from here on this thread can emit again without the two competing for
    // posicao_.
    e.resumo = aberta_->concluir();
    aberta_.reset();
    // The sizes of an open part are known only now, after its data has gone out, so here the limit
    // stops the package midway.
    conferirTamanhos(e);
    std::string d;
    u32(d, 0x08074b50);
    u32(d, e.resumo.crc);
    u32(d, e.resumo.comprimido);
    u32(d, e.resumo.original);
    emitir(d);
}

void EscritaZip::acrescentarComprimida(
    std::string_view nome, const ResumoParte& resumo,
    const std::function<void(const std::function<void(std::string_view)>&)>& copiar) {
    Entrada e{std::string(nome), resumo, posicao_, false};
    conferirTamanhos(e);
    cabecalhoLocal(e);
    std::uint64_t copiados = 0;
    copiar([&](std::string_view bytes) {
        copiados += bytes.size();
        emitir(bytes);
    });
    // The header already went out with the expected size; a different number of bytes would shift
    // everything after it, so the package is abandoned.
    if (copiados != resumo.comprimido) throw Erro("a parte comprimida \"" + e.nome + "\" voltou incompleta");
    entradas_.push_back(std::move(e));
}

// Comes after the last part, with none still open: the directory repeats the totals and offsets of
// each entry, including those that went as zero in a local header.
void EscritaZip::concluir() {
    const std::uint64_t inicio = posicao_;
    std::string central;
    for (const Entrada& e : entradas_) {
        u32(central, 0x02014b50);
        u16(central, kVersao);  // feito por: MS-DOS, 2.0
        u16(central, kVersao);
        u16(central, e.comDescritor ? kComDescritor : 0);
        u16(central, kDeflate);
        u16(central, kHora);
        u16(central, kData);
        u32(central, e.resumo.crc);
        u32(central, e.resumo.comprimido);
        u32(central, e.resumo.original);
        u16(central, static_cast<std::uint16_t>(e.nome.size()));
        u16(central, 0);  // extra
        u16(central, 0);  // comentário
        u16(central, 0);  // disco
        u16(central, 0);  // atributos internos
        u32(central, 0);  // atributos externos
        u32(central, e.posicao);
        central += e.nome;
    }
    // The closing record stores the number of entries in 16 bits, so 65535 is the most it can
    // announce.
    if (inicio > kLimite32 || entradas_.size() > 0xFFFF) grandeDemais();
    emitir(central);
    std::string fim;
    u32(fim, 0x06054b50);
    u16(fim, 0);
    u16(fim, 0);
    // Entries on this disk and in total: equal, because the package is a single volume.
    u16(fim, static_cast<std::uint16_t>(entradas_.size()));
    u16(fim, static_cast<std::uint16_t>(entradas_.size()));
    // Size of the directory and then its offset, which is how a reader starting from the end of
    // the file finds it.
    u32(fim, central.size());
    u32(fim, inicio);
    u16(fim, 0);
    emitir(fim);
}

}  // namespace orbe::planilha
