#include "comum/csv_escrita.h"

#include <array>
#include <system_error>

#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

namespace {

bool precisaAspas(std::string_view campo) {
    // Um laço simples: find_first_of chamaria memchr a cada byte do campo.
    for (char c : campo)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

void acrescentarCampoCsv(std::string& linha, std::string_view campo) {
    if (!precisaAspas(campo)) {
        linha += campo;
        return;
    }
    linha += '"';
    for (char c : campo) {
        if (c == '"') linha += '"';
        linha += c;
    }
    linha += '"';
}

EscritorCsv::EscritorCsv(const std::filesystem::path& destino, sistema::Sonda* sonda)
    : destino_(destino),
      sonda_(sonda),
      celulas_(std::make_unique<GravacaoAtomica>(destino, GravacaoAtomica::Opcoes{true, sonda})) {}

EscritorCsv::~EscritorCsv() = default;  // sem concluir(), a gravação apaga o temporário

void EscritorCsv::falhar(const std::string& motivoUtf8) const {
    throw Erro("Não foi possível gravar o arquivo \"" + sistema::caminhoParaMensagem(destino_) + "\": " + motivoUtf8 +
               ".");
}

void EscritorCsv::celula(int linha, int coluna, std::string_view textoWin1252) {
    if (concluido_) falhar("a cópia já foi concluída");
    if (linha < 1 || coluna < 1) falhar("célula fora da planilha");
    if (linha < linhaAtual_ || (linha == linhaAtual_ && coluna <= colunaAtual_))
        falhar("células fora de ordem");
    if (linha != linhaAtual_) {
        fecharLinhaAtual();
        linhaAtual_ = linha;
    }
    colunaAtual_ = coluna;
    if (textoWin1252.empty()) return;
    // Colunas vazias entre a última com valor e esta viram campos vazios.
    for (int c = camposLinha_ + 1; c < coluna; ++c) linha_ += ',';
    if (camposLinha_ > 0) linha_ += ',';
    acrescentarCampoCsv(linha_, textoWin1252);
    camposLinha_ = coluna;
}

void EscritorCsv::linhaPronta(int linha, std::string_view campos, int quantosCampos) {
    if (concluido_) falhar("a cópia já foi concluída");
    if (linha < 1 || linha <= linhaAtual_) falhar("células fora de ordem");
    fecharLinhaAtual();
    linhaAtual_ = linha;
    colunaAtual_ = kMaiorColuna;
    if (quantosCampos == 0) return;
    const int largura = quantosCampos > ultimaColuna_ ? quantosCampos : ultimaColuna_;
    for (int vazia = linhaGravada_ + 1; vazia < linha; ++vazia) gravarRegistro(0, {}, largura);
    gravarRegistro(quantosCampos, campos, largura);
    linhaGravada_ = linha;
    ultimaColuna_ = largura;
}

// As linhas vazias entre duas com valor vão como linhas de zero campos; as vazias do fim
// nem entram. A largura é a maior coluna vista até aqui, esta linha incluída.
void EscritorCsv::fecharLinhaAtual() {
    if (camposLinha_ == 0) return;
    const int largura = camposLinha_ > ultimaColuna_ ? camposLinha_ : ultimaColuna_;
    for (int vazia = linhaGravada_ + 1; vazia < linhaAtual_; ++vazia) gravarRegistro(0, {}, largura);
    gravarRegistro(camposLinha_, linha_, largura);
    linhaGravada_ = linhaAtual_;
    ultimaColuna_ = largura;
    linha_.clear();
    camposLinha_ = 0;
}

void EscritorCsv::gravarRegistro(int campos, std::string_view conteudo, int largura) {
    ++linhasGravadas_;
    bytesConteudo_ += conteudo.size();
    const int minimo = campos == 0 ? 1 : campos;
    camposGravados_ += static_cast<std::uint64_t>(minimo);
    // Completa no temporário só enquanto as vírgulas não passam muito do conteúdo: um valor
    // solto longe dos dados não enche o disco antes de concluir() recusar a cópia.
    constexpr std::uint64_t kFolga = 1u << 20;
    std::uint64_t faltam = static_cast<std::uint64_t>(largura - minimo);
    if (bytesCompletados_ + faltam > bytesConteudo_ + kFolga) faltam = 0;
    bytesCompletados_ += faltam;
    const auto larguraGravada = static_cast<std::uint16_t>(minimo + static_cast<int>(faltam));
    if (larguraGravada < menorLargura_) menorLargura_ = larguraGravada;
    linhasTemporario_.push_back({static_cast<std::uint32_t>(conteudo.size()), static_cast<std::uint16_t>(campos),
                                 larguraGravada});
    fimDeLinha_.assign(static_cast<std::size_t>(faltam), ',');
    fimDeLinha_ += "\r\n";
    celulas_->escrever(conteudo);
    celulas_->escrever(fimDeLinha_);
}

// Linhas gravadas antes de uma mais larga: cada uma é copiada e completada de novo.
void EscritorCsv::montarFinal(GravacaoAtomica& saida) {
    std::array<char, 1 << 16> bloco{};
    std::uint64_t posicao = 0;
    for (const LinhaGravada& l : linhasTemporario_) {
        std::uint64_t bytes = l.bytes;
        while (bytes > 0) {
            auto parte = bytes < bloco.size() ? static_cast<std::size_t>(bytes) : bloco.size();
            if (celulas_->lerDeVolta(posicao, bloco.data(), parte) != parte) falhar("temporário corrompido");
            saida.escrever(std::string_view(bloco.data(), parte));
            posicao += parte;
            bytes -= parte;
        }
        const int completadas = l.largura - (l.campos == 0 ? 1 : l.campos);
        posicao += static_cast<std::uint64_t>(completadas + 2);
        const int faltam = ultimaColuna_ - (l.campos == 0 ? 1 : l.campos);
        std::string resto(static_cast<std::size_t>(faltam > 0 ? faltam : 0), ',');
        resto += "\r\n";
        saida.escrever(resto);
    }
    if (posicao != celulas_->tamanho()) falhar("temporário corrompido");
}

// O tamanho final sai das contagens, antes de gravar um só byte do arquivo.
void EscritorCsv::recusarCopiaDeCamposVazios() const {
    constexpr std::uint64_t kLimite = 1ull << 30;
    const std::uint64_t vazios = linhasGravadas_ * static_cast<std::uint64_t>(ultimaColuna_) - camposGravados_;
    const std::uint64_t total = bytesConteudo_ + vazios + 2 * linhasGravadas_;
    if (total <= kLimite || vazios * 10 <= total * 9) return;
    falhar("a cópia teria " + std::to_string(total >> 20) +
           " MiB, quase só de campos vazios: a planilha vai até a célula " +
           referenciaCelula(linhaGravada_, ultimaColuna_) +
           ". Apague os valores soltos fora dos dados e valide de novo");
}

void EscritorCsv::concluir() {
    if (concluido_) falhar("a cópia já foi concluída");
    fecharLinhaAtual();
    recusarCopiaDeCamposVazios();
    if (linhasTemporario_.empty() || menorLargura_ == ultimaColuna_) {
        // Toda linha já tem a largura final: o temporário é o arquivo.
        celulas_->concluir();
    } else {
        GravacaoAtomica final(destino_, GravacaoAtomica::Opcoes{true, sonda_});
        montarFinal(final);
        final.concluir();
    }
    concluido_ = true;
    celulas_.reset();  // o temporário das linhas, se sobrou, já não serve
}

}  // namespace orbe::planilha
