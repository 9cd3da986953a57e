/*
 * Deflates a text in blocks and hands the compressed bytes to a callback, keeping a running CRC-32
 * and both sizes. Text gathers in bloco_; when it reaches kBloco, entregar() compresses it on the
 * spot or, with a worker, queues it for trabalhar(). Both ways end in comprimir(), the one place
 * that touches the deflate state and the totals. One mutex and one condition variable guard the
 * queue and its flags, and concluir() must come last, because it sends the block that closes the
 * stream.
 */
#include "escrita/compressao_parte.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <memory>

#include "base/erro.h"

namespace orbe::planilha {

namespace {

// Bounds memory: when this many blocks wait, entregar() blocks until the worker takes one.
constexpr std::size_t kFilaMaxima = 4;  // blocos à espera do trabalhador

}  // namespace

// Holds the ISA-L types so that the header need not include them. The output buffer is 64 KiB
// larger than a block, 327680 bytes in all, so a usual block comes out in one round of
// isal_deflate.
struct CompressaoParte::Estado {
    isal_zstream z{};
    std::vector<std::uint8_t> nivel = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::vector<std::uint8_t> saida = std::vector<std::uint8_t>(CompressaoParte::kBloco + 64 * 1024);
};

CompressaoParte::CompressaoParte(SaidaComprimida saida, bool paralela)
    : saida_(std::move(saida)), deflate_(std::make_unique<Estado>()) {
    isal_deflate_init(&deflate_->z);
    deflate_->z.level = 1;
    deflate_->z.level_buf = deflate_->nivel.data();
    deflate_->z.level_buf_size = static_cast<std::uint32_t>(deflate_->nivel.size());
    deflate_->z.flush = NO_FLUSH;
    bloco_.reserve(kBloco + 64 * 1024);
    // Started in the body, not in the initializer list: the mutex, queue and flags are declared
    // after trabalhador_ and must exist before the thread runs.
    if (paralela) trabalhador_ = std::thread([this] { trabalhar(); });
}

CompressaoParte::~CompressaoParte() {
    if (!trabalhador_.joinable()) return;
    {
        std::lock_guard trava(mutex_);
        fim_ = true;
        // Dropping the queued blocks lets the worker leave after the one in hand; with fim_ set
        // and the queue empty its wait ends at once.
        fila_.clear();
    }
    mudou_.notify_all();
    trabalhador_.join();
}

// Runs on the worker when there is one, otherwise on the caller's thread. The stream state carries
// over between calls, so blocks must arrive in text order, and just the last may have fim set.
void CompressaoParte::comprimir(const std::string& bloco, bool fim) {
    Estado& e = *deflate_;
    const auto* dados = reinterpret_cast<const std::uint8_t*>(bloco.data());
    resumo_.crc = crc32_gzip_refl(resumo_.crc, dados, bloco.size());
    resumo_.original += bloco.size();
    e.z.next_in = const_cast<std::uint8_t*>(dados);
    e.z.avail_in = static_cast<std::uint32_t>(bloco.size());
    e.z.end_of_stream = fim ? 1 : 0;
    // Goes on while input is left, while the output buffer came back full (more may be pending
    // inside the stream) or, on the last block, until the deflate trailer is out. An empty last
    // block therefore still closes the stream.
    do {
        e.z.next_out = e.saida.data();
        e.z.avail_out = static_cast<std::uint32_t>(e.saida.size());
        if (isal_deflate(&e.z) != COMP_OK) throw Erro("falha interna da compressão");
        const std::size_t feitos = e.saida.size() - e.z.avail_out;
        if (feitos > 0) {
            resumo_.comprimido += feitos;
            // The view points into a buffer that the next round overwrites, so the callback must
            // use or copy the bytes before it returns.
            saida_(std::string_view(reinterpret_cast<const char*>(e.saida.data()), feitos));
        }
    } while (e.z.avail_in > 0 || e.z.avail_out == 0 || (fim && e.z.internal_state.state != ZSTATE_END));
}

void CompressaoParte::trabalhar() {
    for (;;) {
        std::string bloco;
        bool ultimo = false;
        {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [&] { return !fila_.empty() || fim_; });
            // Reached with an empty queue only when fim_ is set, as when the destructor has
            // discarded the blocks.
            if (fila_.empty()) {
                terminou_ = true;
                mudou_.notify_all();
                return;
            }
            bloco = std::move(fila_.front());
            fila_.pop_front();
            // Decided under the same lock as the removal, so a block counts as last only if
            // concluir() has already raised fim_ and nothing follows it.
            ultimo = fim_ && fila_.empty();
            mudou_.notify_all();
        }
        try {
            // After a failure the blocks are still taken but not compressed: the queue keeps
            // draining, and the last block still arrives to set terminou_.
            if (!falha_) comprimir(bloco, ultimo);
        } catch (...) {
            std::lock_guard trava(mutex_);
            falha_ = std::current_exception();
        }
        bloco.clear();
        std::lock_guard trava(mutex_);
        // clear() keeps the capacity, so entregar() can reuse the string without allocating again.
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
    // Waits for room, yet also wakes on a failure so that the writer doesn't go on building text
    // for a broken output.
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
        // Set under the same lock as the push. If the worker could take the block before fim_ was
        // up, it would compress it as an ordinary one and the stream would stay open.
        fim_ = true;
        mudou_.notify_all();
        mudou_.wait(trava, [&] { return terminou_; });
    }
    trabalhador_.join();
    // Read without the mutex because the worker has already been joined.
    if (falha_) std::rethrow_exception(falha_);
    return resumo_;
}

std::string comprimirInteiro(std::string_view texto, ResumoParte& resumo) {
    std::string comprimido;
    CompressaoParte parte([&](std::string_view bytes) { comprimido += bytes; }, false);
    parte.escrever(texto);
    resumo = parte.concluir();
    return comprimido;
}

}  // namespace orbe::planilha
