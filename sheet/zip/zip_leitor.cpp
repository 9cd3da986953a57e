/*
 * Opens a zip package through libzip over a custom file source and hands out its parts as
 * decompressed streams. Opening checks the entry count and builds a name index that rejects
 * ambiguous names; each later lookup goes through that index. A part reader pulls bytes either
 * from libzip or, for unencrypted deflate, from ISA-L fed with libzip's raw bytes. Readers add
 * what they produce to counters held by the archive, so the size limits apply across parts, and
 * failures surface as ErroZip.
 */
#include "zip/zip_leitor.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <system_error>
#include <vector>

#include "base/erro.h"
#include "base/sistema.h"

namespace orbe::planilha {

namespace {

zip_t* comoZip(void* p) { return static_cast<zip_t*>(p); }

std::string motivoZip(int codigo) {
    switch (codigo) {
        case ZIP_ER_NOZIP: return "Não é um arquivo zip ou está truncado.";
        case ZIP_ER_INCONS: return "O zip está inconsistente (truncado ou corrompido).";
        case ZIP_ER_READ: return "Não foi possível ler o arquivo.";
        case ZIP_ER_OPEN: return "Não foi possível abrir o arquivo.";
        case ZIP_ER_NOENT: return "O arquivo não existe.";
        case ZIP_ER_MEMORY: return "Faltou memória para ler o zip.";
        case ZIP_ER_CRC: return "Uma parte do zip está corrompida (CRC não confere).";
        case ZIP_ER_COMPNOTSUPP: return "O zip usa um método de compressão que o sistema não conhece.";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD: return "O zip está protegido por senha.";
        // Also reached by ZIP_ER_ZLIB, which the inflate path raises for a bad deflate stream.
        default: return "O zip está corrompido.";
    }
}

// Uses a unit only for exact multiples, trying the larger first: 2^31 gives "2 GiB", 1536 * 2^20
// gives "1536 MiB", and 1500 stays in bytes.
std::string mebibytes(std::uint64_t bytes) {
    if (bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// O pacote lido pela camada do sistema (caminhos longos no Windows, o arquivo aberto uma vez e
// partilhado com quem o salva), e não pelo nome dentro da libzip.
struct FonteArquivo {
    // Reads are positional, so the current offset lives in this struct and not in the file object.
    sistema::ArquivoLeitura arquivo;
    std::uint64_t tamanho = 0;
    std::uint64_t posicao = 0;
    zip_error_t erro{};
};

zip_int64_t lerFonte(void* dados, void* saida, zip_uint64_t n, zip_source_cmd_t comando) {
    auto* fonte = static_cast<FonteArquivo*>(dados);
    switch (comando) {
        // libzip may open the source again after closing it, so each opening starts from the
        // beginning. Closing keeps the file, which is released only by ZIP_SOURCE_FREE.
        case ZIP_SOURCE_OPEN: fonte->posicao = 0; return 0;
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_READ: {
            std::error_code erro;
            const std::size_t lidos =
                fonte->arquivo.lerEm(fonte->posicao, static_cast<char*>(saida), static_cast<std::size_t>(n), erro);
            if (erro) {
                zip_error_set(&fonte->erro, ZIP_ER_READ, erro.value());
                return -1;
            }
            fonte->posicao += lidos;
            return static_cast<zip_int64_t>(lidos);
        }
        case ZIP_SOURCE_SEEK: {
            // libzip resolves the origin (start, current or end) and rejects a target outside the
            // file, recording the reason in the error passed here.
            const zip_int64_t nova = zip_source_seek_compute_offset(
                fonte->posicao, fonte->tamanho, saida, n, &fonte->erro);
            if (nova < 0) return -1;
            fonte->posicao = static_cast<std::uint64_t>(nova);
            return 0;
        }
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(fonte->posicao);
        case ZIP_SOURCE_STAT: {
            // Gives null, with the error set, when the caller's buffer is too small for the
            // structure.
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, saida, n, &fonte->erro);
            if (!st) return -1;
            zip_stat_init(st);
            st->size = fonte->tamanho;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&fonte->erro, saida, n);
        // Last command for this source: the object is gone afterwards, so nothing may touch it
        // after this case.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&fonte->erro);
            delete fonte;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list must end in -1. Seek and tell have to be in it, because libzip does not
            // open an archive from a source that cannot seek.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default: zip_error_set(&fonte->erro, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

void ArquivoZip::Fechar::operator()(void* zip) const {
    // Só leitura: descartar não grava nada.
    if (zip) zip_discard(comoZip(zip));
}

ArquivoZip::ArquivoZip(const std::filesystem::path& caminho, LimitesZip limites)
    : caminho_(caminho), limites_(limites) {
    std::error_code ec;
    // Held by a unique_ptr until libzip takes charge of it, so the throws below release the file.
    auto fonte = std::make_unique<FonteArquivo>(FonteArquivo{sistema::ArquivoLeitura(caminho_, ec)});
    if (ec == std::errc::is_a_directory) throw ErroZip("É uma pasta, não um arquivo.");
    if (ec == std::errc::no_such_file_or_directory) throw ErroZip(motivoZip(ZIP_ER_NOENT));
    // The size is asked for only if opening succeeded; its own error is then stored in the same
    // variable and tested.
    if (ec || (ec = fonte->arquivo.tamanho(fonte->tamanho))) throw ErroZip(motivoZip(ZIP_ER_OPEN));
    if (fonte->tamanho == 0) throw ErroZip("O arquivo está vazio.");
    tamanhoArquivo_ = fonte->tamanho;

    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* origem = zip_source_function_create(lerFonte, fonte.get(), &erro);
    if (!origem) {
        zip_error_fini(&erro);
        throw ErroZip(motivoZip(ZIP_ER_MEMORY));
    }
    static_cast<void>(fonte.release());  // daqui em diante a libzip a apaga (ZIP_SOURCE_FREE)
    zip_t* z = zip_open_from_source(origem, ZIP_RDONLY, &erro);
    if (!z) {
        // Read the code before zip_error_fini clears the structure.
        const int codigo = zip_error_code_zip(&erro);
        zip_error_fini(&erro);
        // A failed open leaves the source with the caller. Freeing it runs ZIP_SOURCE_FREE, which
        // deletes the FonteArquivo; after a successful open the archive owns the source and this
        // call would be wrong.
        zip_source_free(origem);
        throw ErroZip(motivoZip(codigo));
    }
    zip_error_fini(&erro);
    // From here the member owns the handle, so a throw further down in the constructor still
    // discards the archive.
    zip_.reset(z);

    zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) throw ErroZip(motivoZip(ZIP_ER_INCONS));
    if (n == 0) throw ErroZip("O zip não tem nenhuma parte.");
    // Checked before the per-entry table and the name index are allocated, so the limit also
    // bounds their size.
    if (n > limites_.entradas)
        throw ErroZip("O zip tem " + std::to_string(n) + " entradas; o limite é " +
                      std::to_string(limites_.entradas) + ".");
    // One slot per entry index, holding how many bytes of that part already count towards the
    // total.
    lidosPorEntrada_.assign(static_cast<std::size_t>(n), 0);
    indexarNomes();
}

namespace {

// O nome como os pacotes o comparam: minúsculas ASCII e "/" no lugar de "\\".
std::string nomeComparavel(std::string_view nome) {
    // Only ASCII letters change, and other bytes pass through as they are: "XL\Workbook.xml"
    // becomes "xl/workbook.xml". The index and the lookups must both use this function, or stored
    // names would not be found.
    std::string r(nome);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\') c = '/';
    }
    return r;
}

}  // namespace

// Com dois nomes que se confundem, cada leitor pode ficar com uma das partes (a libzip, com a
// primeira): o que se valida não seria o que o programa de planilhas mostra.
void ArquivoZip::indexarNomes() {
    zip_t* z = comoZip(zip_.get());
    const auto n = static_cast<zip_uint64_t>(zip_get_num_entries(z, 0));
    entradaPorNome_.reserve(static_cast<std::size_t>(n));
    for (zip_uint64_t i = 0; i < n; ++i) {
        const char* nome = zip_get_name(z, i, ZIP_FL_ENC_RAW);
        // An entry without a readable name gets no key, so it cannot be opened by name.
        if (!nome) continue;
        // On a clash try_emplace leaves the first index in place, which is how the earlier entry's
        // original spelling is recovered for the message.
        const auto [existente, novo] = entradaPorNome_.try_emplace(nomeComparavel(nome), i);
        if (novo) continue;
        const std::string outro = zip_get_name(z, existente->second, ZIP_FL_ENC_RAW);
        if (outro == nome) throw ErroZip("O zip tem duas partes com o nome " + outro + ".");
        throw ErroZip("O zip tem duas partes cujos nomes só diferem em maiúsculas ou no separador: " + outro +
                      " e " + nome + ".");
    }
}

std::int64_t ArquivoZip::indiceDe(std::string_view nome) const {
    // The key is normalised here, so callers may pass any ASCII case and either separator. The
    // index returned is libzip's entry number, or -1 when there is none.
    const auto achada = entradaPorNome_.find(nomeComparavel(nome));
    return achada == entradaPorNome_.end() ? -1 : static_cast<std::int64_t>(achada->second);
}

ArquivoZip::~ArquivoZip() = default;

bool ArquivoZip::contem(std::string_view nome) const { return indiceDe(nome) >= 0; }

std::vector<std::string> ArquivoZip::nomes() const {
    std::vector<std::string> r;
    zip_int64_t n = zip_get_num_entries(comoZip(zip_.get()), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // Gives the names as stored, in directory order, not the normalised keys.
        const char* nome = zip_get_name(comoZip(zip_.get()), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (nome) r.emplace_back(nome);
    }
    return r;
}

namespace {

// As partes em deflate saem pelo inflate da ISA-L sobre os bytes compactados que a libzip
// entrega: três vezes mais rápido que o da zlib, e é por onde passa cada byte da planilha.
// O CRC (calculado pelo mesmo inflate) e o tamanho são conferidos com o diretório do zip
// no fim, como a libzip faria.
struct InflateParte {
    static constexpr std::size_t kCompactado = 64 * 1024;
    // Sem zerar: isal_inflate_init prepara o estado, e o buffer só é lido depois de cheio.
    inflate_state estado;
    // Unconsumed input stays here between calls, with the inflate state pointing into it, so the
    // buffer must live as long as the state.
    std::unique_ptr<std::uint8_t[]> compactado = std::make_unique_for_overwrite<std::uint8_t[]>(kCompactado);
    bool entradaAcabou = false;
    bool terminou = false;
    std::uint32_t crcEsperado = 0;
    std::uint64_t tamanhoEsperado = 0;
    bool tamanhoConhecido = false;
    std::uint64_t produzidos = 0;

    InflateParte() {
        // Must come before the flag is set, since the initialisation resets it. It also leaves no
        // input pending, which makes the first read fetch some.
        isal_inflate_init(&estado);
        estado.crc_flag = ISAL_GZIP_NO_HDR;  // deflate cru, com o CRC-32 da saída
    }
};

}  // namespace

struct LeitorParte::Estado {
    struct FecharParte {
        void operator()(zip_file_t* f) const {
            if (f) zip_fclose(f);
        }
    };
    // Not owned: the archive must outlive its readers and stay at the same address, since each
    // read updates its counters. Nothing here locks them, so readers of one archive must not run
    // in parallel.
    ArquivoZip* dono = nullptr;
    std::unique_ptr<zip_file_t, FecharParte> arquivo;
    std::unique_ptr<InflateParte> inflate;  // nulo: a libzip descompacta (guardada, outros métodos)
    std::uint64_t lidos = 0;
    std::uint64_t maximo = 0;
    std::size_t entrada = 0;
    bool emFluxo = false;
    std::uint64_t compactados = 0;  // da parte, limitado ao tamanho do arquivo
};

LeitorParte::LeitorParte(std::unique_ptr<Estado> estado, std::string nome)
    : estado_(std::move(estado)), nome_(std::move(nome)) {}
// The move operations and the destructor are defined here because Estado, which they may have to
// delete, is complete only in this file.
LeitorParte::LeitorParte(LeitorParte&&) noexcept = default;
LeitorParte& LeitorParte::operator=(LeitorParte&&) noexcept = default;
LeitorParte::~LeitorParte() = default;

[[noreturn]] void LeitorParte::falhar(int codigoZip) const {
    throw ErroZip("A parte " + nome_ + ": " + motivoZip(codigoZip));
}

std::size_t LeitorParte::lerCompactado(std::uint8_t* destino, std::size_t capacidade) {
    zip_int64_t n = zip_fread(estado_->arquivo.get(), destino, capacidade);
    if (n < 0) falhar(zip_error_code_zip(zip_file_get_error(estado_->arquivo.get())));
    return static_cast<std::size_t>(n);
}

// Descompacta até encher `destino` ou a parte acabar; 0 só no fim, já conferido.
std::size_t LeitorParte::inflar(char* destino, std::size_t capacidade) {
    InflateParte& in = *estado_->inflate;
    if (in.terminou) return 0;
    inflate_state& s = in.estado;
    // ISA-L counts output in 32 bits, so a larger request is cut and the caller reads again for
    // the rest.
    const auto pedido = static_cast<std::uint32_t>(std::min<std::size_t>(capacidade, UINT32_MAX));
    s.next_out = reinterpret_cast<std::uint8_t*>(destino);
    s.avail_out = pedido;
    for (;;) {
        // Refill only once the previous input is used up, because the same buffer is overwritten.
        // An empty read marks the end of the compressed data, yet inflate still runs, as it may
        // hold output to deliver.
        if (s.avail_in == 0 && !in.entradaAcabou) {
            std::size_t n = lerCompactado(in.compactado.get(), InflateParte::kCompactado);
            in.entradaAcabou = n == 0;
            s.next_in = in.compactado.get();
            s.avail_in = static_cast<std::uint32_t>(n);
        }
        const int r = isal_inflate(&s);
        // Running out of input or of output space is normal in streaming; other codes mean damaged
        // data.
        if (r != ISAL_DECOMP_OK && r != ISAL_END_INPUT && r != ISAL_OUT_OVERFLOW) falhar(ZIP_ER_ZLIB);
        if (s.block_state == ISAL_BLOCK_FINISH) {
            in.terminou = true;
            break;
        }
        // Returns as soon as something came out, so a count below the capacity does not mean the
        // end; only 0 does. Otherwise the loop goes on, fetching more input when needed.
        if (s.avail_out < pedido) break;
        // Nada saiu: sem mais entrada, a parte termina no meio do deflate.
        if (s.avail_in == 0 && in.entradaAcabou) falhar(ZIP_ER_INCONS);
    }
    const std::size_t produzidos = pedido - s.avail_out;
    in.produzidos += produzidos;
    // Runs before the last bytes are returned, so a mismatch throws in place of the final read.
    // Earlier calls have already delivered data, so a part counts as verified only once it has
    // been read to its end.
    if (in.terminou && (s.crc != in.crcEsperado || (in.tamanhoConhecido && in.produzidos != in.tamanhoEsperado)))
        falhar(ZIP_ER_CRC);
    return produzidos;
}

std::size_t LeitorParte::ler(char* destino, std::size_t capacidade) {
    // A moved-from reader behaves like a finished one.
    if (!estado_ || !estado_->arquivo || capacidade == 0) return 0;
    ArquivoZip& dono = *estado_->dono;
    std::uint64_t lidos = 0;
    if (estado_->inflate) {
        lidos = inflar(destino, capacidade);
    } else {
        zip_int64_t n = zip_fread(estado_->arquivo.get(), destino, capacidade);
        if (n < 0) falhar(zip_error_code_zip(zip_file_get_error(estado_->arquivo.get())));
        lidos = static_cast<std::uint64_t>(n);
    }
    estado_->lidos += lidos;
    // No total entra só o que cabe no limite por parte; o excesso de uma parte em fluxo
    // não ocupa memória e é vigiado pela razão de compressão.
    const std::uint64_t contados = std::min(estado_->lidos, dono.limites_.bytesPorParte);
    // Reading a part again is not charged twice. If one reader stops at 60 bytes and a second
    // reads 80, the total grows by 60 and then by 20.
    std::uint64_t& jaContado = dono.lidosPorEntrada_[estado_->entrada];
    if (contados > jaContado) {
        dono.bytesTotal_ += contados - jaContado;
        jaContado = contados;
    }
    // Exactly the maximum is accepted. The bytes are already in the destination when this throws,
    // so the caller must discard them.
    if (estado_->lidos > estado_->maximo)
        throw ErroZip("A parte " + nome_ + " passa de " + mebibytes(estado_->maximo) + " descompactada.");
    // Dividing avoids an overflowing product, but the ratio limit must not be zero. The division
    // rounds down: with a limit of 100 and 10 compressed bytes, 1099 bytes give 10 and pass, while
    // 1100 give 11 and throw, provided the part is already past the ordinary limit.
    if (estado_->emFluxo && estado_->lidos > dono.limites_.bytesPorParte &&
        estado_->lidos / dono.limites_.razaoEmFluxo > estado_->compactados)
        throw ErroZip("A parte " + nome_ + " passa de " + mebibytes(dono.limites_.bytesPorParte) +
                      " descompactada e descompacta mais de " + std::to_string(dono.limites_.razaoEmFluxo) +
                      " vezes o seu tamanho compactado.");
    // This total belongs to the archive and does not shrink when a reader is destroyed.
    if (dono.bytesTotal_ > dono.limites_.bytesTotal)
        throw ErroZip("O conteúdo descompactado passa de " + mebibytes(dono.limites_.bytesTotal) + ".");
    return static_cast<std::size_t>(lidos);
}

LeitorParte ArquivoZip::abrirParte(std::string_view nome) { return abrirParte(nome, false); }

LeitorParte ArquivoZip::abrirParteEmFluxo(std::string_view nome) { return abrirParte(nome, true); }

LeitorParte ArquivoZip::abrirParte(std::string_view nome, bool emFluxo) {
    std::string n(nome);
    zip_t* z = comoZip(zip_.get());
    const std::int64_t indice = indiceDe(n);
    if (indice < 0) throw ErroZip("Falta a parte " + n + ".");
    zip_stat_t st;
    zip_stat_init(&st);
    // Each field of st is used only if its valid bit is set. A part whose method, encryption or
    // CRC is unknown takes the libzip route, as do encrypted parts.
    const bool temStat = zip_stat_index(z, static_cast<zip_uint64_t>(indice), 0, &st) == 0;
    // Deflate sem senha: os bytes compactados vêm crus e o inflate é nosso.
    const bool deflate = temStat && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                         (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE &&
                         (st.valid & ZIP_STAT_CRC);
    // With ZIP_FL_COMPRESSED libzip delivers raw bytes and does not check the content, so the
    // expected CRC and size are copied into the inflate state below.
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(indice), deflate ? ZIP_FL_COMPRESSED : 0);
    if (!f) throw ErroZip("A parte " + n + ": " + motivoZip(zip_error_code_zip(zip_get_error(z))));
    auto estado = std::make_unique<LeitorParte::Estado>();
    estado->dono = this;
    estado->arquivo.reset(f);
    if (deflate) {
        estado->inflate = std::make_unique<InflateParte>();
        estado->inflate->crcEsperado = st.crc;
        estado->inflate->tamanhoConhecido = (st.valid & ZIP_STAT_SIZE) != 0;
        estado->inflate->tamanhoEsperado = st.size;
    }
    // Taking the larger value means that streaming never lowers the ordinary limit, even if the
    // streaming one is configured smaller.
    estado->maximo = emFluxo ? std::max(limites_.bytesPorParte, limites_.bytesPorParteEmFluxo)
                             : limites_.bytesPorParte;
    estado->entrada = static_cast<std::size_t>(indice);
    estado->emFluxo = emFluxo;
    if (emFluxo) {
        // O tamanho compactado do diretório pode mentir; o do arquivo, não.
        std::uint64_t compactados = tamanhoArquivo_;
        if (temStat && (st.valid & ZIP_STAT_COMP_SIZE)) compactados = std::min<std::uint64_t>(compactados, st.comp_size);
        estado->compactados = compactados;
    }
    return LeitorParte(std::move(estado), std::move(n));
}

std::string ArquivoZip::lerParte(std::string_view nome, std::uint64_t maximo) {
    LeitorParte leitor = abrirParte(nome);
    // The caller can tighten the archive's limit but not raise it. A part that exceeds it throws,
    // so truncated content is not returned.
    if (maximo < leitor.estado_->maximo) leitor.estado_->maximo = maximo;
    std::string conteudo;
    // Aos pedaços num buffer sem zerar: a maioria das partes é pequena.
    constexpr std::size_t kPedaco = 64 * 1024;
    const auto pedaco = std::make_unique_for_overwrite<char[]>(kPedaco);
    while (const std::size_t n = leitor.ler(pedaco.get(), kPedaco)) conteudo.append(pedaco.get(), n);
    return conteudo;
}

}  // namespace orbe::planilha
