#include "escrita/compressao_parte.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

#include "base/erro.h"

namespace orbe::planilha {

namespace {

constexpr std::size_t kFilaMaxima = 4;  // blocos à espera do trabalhador

// O deflate do ISA-L lê uns bytes além do fim da entrada (e os usa no hash): com lixo depois
// do texto, os mesmos textos davam bytes comprimidos diferentes. A entrada vai para um buffer
// com zeros depois dela.
constexpr std::size_t kRespiro = 256;

// Abaixo disto o trecho vai pela zlib: com textos pequenos (o fim de uma folha, umas poucas
// notas) o ISA-L deu, em execuções diferentes, bytes diferentes para o mesmo texto.
constexpr std::size_t kTrechoGrande = 64 * 1024;

const std::uint8_t* comRespiro(std::string_view texto, std::string& buffer) {
    buffer.assign(texto);
    buffer.append(kRespiro, '\0');
    return reinterpret_cast<const std::uint8_t*>(buffer.data());
}

}  // namespace

struct CompressaoParte::Estado {
    std::string saidaTrecho;  // o bloco comprimido
};

CompressaoParte::CompressaoParte(SaidaComprimida saida, bool paralela, bool corpo)
    : saida_(std::move(saida)), deflate_(std::make_unique<Estado>()), corpo_(corpo) {
    bloco_.reserve(kBloco + 64 * 1024);
    if (paralela) trabalhador_ = std::thread([this] { trabalhar(); });
}

CompressaoParte::~CompressaoParte() {
    if (!trabalhador_.joinable()) return;
    {
        std::lock_guard trava(mutex_);
        fim_ = true;
        fila_.clear();
    }
    mudou_.notify_all();
    trabalhador_.join();
}

// Cada bloco é um trecho independente (sem o dicionário do anterior: a janela do deflate é de
// 32 KiB, e um bloco tem 256 KiB), terminado em fronteira de byte; o último fecha o fluxo, a
// não ser no corpo. Sem estado de um bloco para o outro, os bytes dependem só do texto.
void CompressaoParte::comprimir(const std::string& bloco, bool fim) {
    std::string& saida = deflate_->saidaTrecho;
    saida.clear();
    const bool fechar = fim && !corpo_;
    const ResumoParte trecho = comprimirTrecho(bloco, fechar, saida);
    resumo_ = emendar(resumo_, trecho);
    if (!saida.empty()) saida_(saida);
}

void CompressaoParte::trabalhar() {
    for (;;) {
        std::string bloco;
        bool ultimo = false;
        {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [&] { return !fila_.empty() || fim_; });
            if (fila_.empty()) {
                terminou_ = true;
                mudou_.notify_all();
                return;
            }
            bloco = std::move(fila_.front());
            fila_.pop_front();
            ultimo = fim_ && fila_.empty();
            mudou_.notify_all();
        }
        try {
            if (!falha_) comprimir(bloco, ultimo);
        } catch (...) {
            std::lock_guard trava(mutex_);
            falha_ = std::current_exception();
        }
        bloco.clear();
        std::lock_guard trava(mutex_);
        if (livres_.size() < kFilaMaxima) livres_.push_back(std::move(bloco));
        if (ultimo) {
            terminou_ = true;
            mudou_.notify_all();
            return;
        }
    }
}

void CompressaoParte::entregar() {
    if (!trabalhador_.joinable()) {
        comprimir(bloco_, false);
        bloco_.clear();
        return;
    }
    std::unique_lock trava(mutex_);
    if (falha_) std::rethrow_exception(falha_);
    mudou_.wait(trava, [&] { return fila_.size() < kFilaMaxima || falha_; });
    if (falha_) std::rethrow_exception(falha_);
    fila_.push_back(std::move(bloco_));
    if (!livres_.empty()) {
        bloco_ = std::move(livres_.back());
        livres_.pop_back();
    } else {
        bloco_ = std::string();
        bloco_.reserve(kBloco + 64 * 1024);
    }
    mudou_.notify_all();
}

ResumoParte CompressaoParte::concluir() {
    if (concluida_) throw Erro("parte já concluída");
    concluida_ = true;
    if (!trabalhador_.joinable()) {
        comprimir(bloco_, true);
        bloco_.clear();
        return resumo_;
    }
    {
        std::unique_lock trava(mutex_);
        // O último bloco (mesmo vazio) fecha o fluxo do deflate.
        fila_.push_back(std::move(bloco_));
        fim_ = true;
        mudou_.notify_all();
        mudou_.wait(trava, [&] { return terminou_; });
    }
    trabalhador_.join();
    if (falha_) std::rethrow_exception(falha_);
    return resumo_;
}

ResumoParte comprimirTrecho(std::string_view texto, bool fim, std::string& saida) {
    if (texto.size() < kTrechoGrande) return comprimirPonta(texto, fim, saida);
    ResumoParte resumo;
    // Cada trabalhador guarda o seu estado: o nível 1 pede um buffer de trabalho grande.
    struct EstadoTrecho {
        isal_zstream z{};
        std::vector<std::uint8_t> nivel = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
        std::string entrada;  // o texto com o respiro
    };
    thread_local std::unique_ptr<EstadoTrecho> estado;
    if (!estado) estado = std::make_unique<EstadoTrecho>();
    EstadoTrecho& e = *estado;
    // As tabelas do nível 1 não voltam a zero com isal_deflate_init: sem isto, os bytes de um
    // trecho dependeriam do que o mesmo trabalhador comprimiu antes (e a cópia, de quem pegou
    // qual trecho).
    std::fill(e.nivel.begin(), e.nivel.end(), std::uint8_t{0});
    e.z = isal_zstream{};
    isal_deflate_init(&e.z);
    e.z.level = 1;
    e.z.level_buf = e.nivel.data();
    e.z.level_buf_size = static_cast<std::uint32_t>(e.nivel.size());
    e.z.flush = fim ? NO_FLUSH : FULL_FLUSH;
    e.z.end_of_stream = fim ? 1 : 0;
    const std::uint8_t* dados = comRespiro(texto, e.entrada);
    resumo.crc = crc32_gzip_refl(0, dados, texto.size());
    resumo.original = texto.size();
    e.z.next_in = const_cast<std::uint8_t*>(dados);
    e.z.avail_in = static_cast<std::uint32_t>(texto.size());
    const std::size_t antes = saida.size();
    do {
        const std::size_t livre = texto.size() / 2 + 64 * 1024;
        const std::size_t inicio = saida.size();
        saida.resize(inicio + livre);
        e.z.next_out = reinterpret_cast<std::uint8_t*>(saida.data() + inicio);
        e.z.avail_out = static_cast<std::uint32_t>(livre);
        if (isal_deflate(&e.z) != COMP_OK) throw Erro("falha interna da compressão");
        saida.resize(inicio + livre - e.z.avail_out);
    } while (e.z.avail_in > 0 || e.z.avail_out == 0 ||
             (fim ? e.z.internal_state.state != ZSTATE_END : e.z.internal_state.state != ZSTATE_NEW_HDR));
    resumo.comprimido = saida.size() - antes;
    return resumo;
}

ResumoParte comprimirPonta(std::string_view texto, bool fim, std::string& saida) {
    ResumoParte resumo;
    resumo.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(texto.data()), static_cast<uInt>(texto.size())));
    resumo.original = texto.size();
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw Erro("falha interna da compressão");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data()));
    z.avail_in = static_cast<uInt>(texto.size());
    const std::size_t antes = saida.size();
    int estado = Z_OK;
    do {
        const std::size_t livre = deflateBound(&z, static_cast<uLong>(texto.size())) + 64;
        const std::size_t inicio = saida.size();
        saida.resize(inicio + livre);
        z.next_out = reinterpret_cast<Bytef*>(saida.data() + inicio);
        z.avail_out = static_cast<uInt>(livre);
        estado = deflate(&z, fim ? Z_FINISH : Z_FULL_FLUSH);
        saida.resize(inicio + livre - z.avail_out);
    } while (estado == Z_OK && (z.avail_out == 0 || (fim && estado != Z_STREAM_END)));
    deflateEnd(&z);
    if (estado != Z_OK && estado != Z_STREAM_END && estado != Z_BUF_ERROR) throw Erro("falha interna da compressão");
    resumo.comprimido = saida.size() - antes;
    return resumo;
}

ResumoParte emendar(const ResumoParte& antes, const ResumoParte& depois) {
    ResumoParte r;
    r.crc = static_cast<std::uint32_t>(
        crc32_combine(antes.crc, depois.crc, static_cast<z_off_t>(depois.original)));
    r.comprimido = antes.comprimido + depois.comprimido;
    r.original = antes.original + depois.original;
    return r;
}

std::string comprimirInteiro(std::string_view texto, ResumoParte& resumo) {
    std::string comprimido;
    CompressaoParte parte([&](std::string_view bytes) { comprimido += bytes; }, false);
    parte.escrever(texto);
    resumo = parte.concluir();
    return comprimido;
}

}  // namespace orbe::planilha
