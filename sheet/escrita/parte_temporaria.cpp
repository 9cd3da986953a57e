/*
 * Compresses one part into an anonymous temporary file and later copies it into the zip package.
 * The constructor opens the file and starts a CompressaoParte whose worker writes to it; the
 * caller feeds text through compressao(). acrescentarA() finishes the compression, rewinds the
 * file and streams it into EscritaZip with the totals already known.
 */
#include "escrita/parte_temporaria.h"

#include <cerrno>

#include "base/erro.h"
#include "base/falhas_sistema.h"

namespace orbe::planilha {

namespace {

[[noreturn]] void falhar(const char* acao, std::error_code erro) {
    throw Erro(std::string("Não foi possível ") + acao + " um arquivo temporário na pasta \"" +
               sistema::caminhoParaMensagem(sistema::pastaTemporariaDoUsuario()) +
               "\": " + sistema::motivoEmPortugues(erro) + ".");
}

// errno is used only if the stream reports an error and the number isn't zero; otherwise EIO
// stands in, so the message always has a reason. Callers zero errno beforehand to avoid picking up
// an old value.
std::error_code erroDoArquivo(std::FILE* arquivo) {
    const int numero = errno;
    return {std::ferror(arquivo) && numero ? numero : EIO, std::generic_category()};
}

}  // namespace

ParteTemporaria::ParteTemporaria(std::string nome) : nome_(std::move(nome)) {
    std::error_code erro;
    arquivo_ = sistema::criarTemporarioAnonimo(erro);
    if (!arquivo_) falhar("criar", erro);
    // The callback runs on the worker and keeps just this raw pointer. compressao_ is declared
    // after arquivo_ and so is destroyed first, which joins the worker before the file is closed.
    std::FILE* f = arquivo_.get();
    compressao_ = std::make_unique<CompressaoParte>(
        [f](std::string_view bytes) {
            errno = 0;
            if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) falhar("gravar", erroDoArquivo(f));
        },
        true);
}

void ParteTemporaria::concluir() {
    // Makes a second call harmless, which lets acrescentarA() call this without knowing whether
    // the caller already did. After it, compressao() has no object to return.
    if (!compressao_) return;
    resumo_ = compressao_->concluir();
    compressao_.reset();
}

void ParteTemporaria::acrescentarA(EscritaZip& zip) {
    concluir();
    const ResumoParte resumo = resumo_;
    std::FILE* f = arquivo_.get();
    errno = 0;
    // Pending bytes must reach the file before the stream turns from writing to reading, and a
    // full disk may only show up here.
    if (std::fflush(f) != 0) falhar("gravar", erroDoArquivo(f));
    std::rewind(f);
    zip.acrescentarComprimida(nome_, resumo, [f](const std::function<void(std::string_view)>& copiar) {
        std::string bloco(CompressaoParte::kBloco, '\0');
        for (;;) {
            errno = 0;
            const std::size_t lidos = std::fread(bloco.data(), 1, bloco.size(), f);
            if (lidos > 0) copiar(std::string_view(bloco.data(), lidos));
            // A short read means either the end of the file or an error; ferror() tells them
            // apart.
            if (lidos < bloco.size()) {
                if (std::ferror(f)) falhar("ler", erroDoArquivo(f));
                return;
            }
        }
    });
    // Lets go of the temporary as soon as it is copied, so the part can be appended only once.
    arquivo_.reset();
}

}  // namespace orbe::planilha
