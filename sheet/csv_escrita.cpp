#include "sheet/csv_escrita.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <system_error>

#include "base/erro.h"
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

void acrescentarCampo(std::string& linha, std::string_view campo) {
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

// Temporário novo (nunca um que já exista) na pasta do destino, para o rename final ser
// atômico; devolve o nome escolhido em `nome`.
std::FILE* criarTemporario(const std::filesystem::path& destino, std::string_view sufixo, const char* modo,
                           std::filesystem::path& nome) {
    // O relógio basta para variar o nome: a criação exclusiva ("x") e as novas tentativas
    // garantem que nenhum arquivo existente seja tomado.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        const auto tique = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        nome = destino.parent_path() /
               concatenar({".", destino.filename().string(), ".",
                           std::to_string((tique + static_cast<std::uint64_t>(tentativa) * 7919u) % 1000000u),
                           sufixo});
        if (std::FILE* arquivo = std::fopen(nome.c_str(), modo)) return arquivo;
        if (errno != EEXIST) break;
    }
    return nullptr;
}

std::string descricaoErrno(int numero) {
    switch (numero) {
        case ENOENT: return "a pasta não existe";
        case EACCES:
        case EPERM: return "sem permissão de gravação";
        case ENOSPC: return "não há espaço no disco";
        case EROFS: return "o disco é só de leitura";
        default: return std::system_category().message(numero);
    }
}

}  // namespace

void EscritorCsv::FecharArquivo::operator()(std::FILE* arquivo) const {
    std::fclose(arquivo);
}

EscritorCsv::EscritorCsv(const std::filesystem::path& destino) : destino_(destino) {
    std::error_code erro;
    if (std::filesystem::is_directory(destino_, erro)) falhar("o destino é uma pasta");
    if (sistema::arquivoEmUso(destino_)) falhar("o arquivo está em uso por outro programa");
    std::filesystem::path nome;
    celulas_.reset(criarTemporario(destino_, ".linhas.tmp", "w+bx", nome));
    if (celulas_) temporarioCelulas_ = nome;
    if (!celulas_) falhar("não foi possível gravar na pasta (" + descricaoErrno(errno) + ")");
}

EscritorCsv::~EscritorCsv() {
    celulas_.reset();
    if (!temporarioCelulas_.empty()) {
        std::error_code erro;
        std::filesystem::remove(temporarioCelulas_, erro);
    }
}

void EscritorCsv::falhar(const std::string& motivoUtf8) const {
    throw Erro("Não foi possível gravar o arquivo " + destino_.string() + ": " + motivoUtf8 + ".");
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
    acrescentarCampo(linha_, textoWin1252);
    camposLinha_ = coluna;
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

void EscritorCsv::gravar(std::FILE* arquivo, std::string_view bytes, const char* oQue) const {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), arquivo) != bytes.size())
        falhar(std::string(oQue) + " (" + descricaoErrno(errno) + ")");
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
    gravar(celulas_.get(), conteudo, "falha ao gravar o temporário");
    gravar(celulas_.get(), fimDeLinha_, "falha ao gravar o temporário");
}

// Linhas gravadas antes de uma mais larga: cada uma é copiada e completada de novo.
void EscritorCsv::montarFinal(Arquivo saida) {
    std::rewind(celulas_.get());
    std::array<char, 1 << 16> bloco{};
    for (const LinhaGravada& l : linhasTemporario_) {
        std::uint64_t bytes = l.bytes;
        while (bytes > 0) {
            auto parte = bytes < bloco.size() ? static_cast<std::size_t>(bytes) : bloco.size();
            if (std::fread(bloco.data(), 1, parte, celulas_.get()) != parte) falhar("temporário corrompido");
            gravar(saida.get(), std::string_view(bloco.data(), parte), "falha ao gravar");
            bytes -= parte;
        }
        const int completadas = l.largura - (l.campos == 0 ? 1 : l.campos);
        if (std::fseek(celulas_.get(), completadas + 2, SEEK_CUR) != 0) falhar("temporário corrompido");
        const int faltam = ultimaColuna_ - (l.campos == 0 ? 1 : l.campos);
        std::string resto(static_cast<std::size_t>(faltam > 0 ? faltam : 0), ',');
        resto += "\r\n";
        gravar(saida.get(), resto, "falha ao gravar");
    }
    if (std::ferror(celulas_.get())) falhar("falha ao ler o temporário");
    if (std::fflush(saida.get()) != 0) falhar("falha ao gravar (" + descricaoErrno(errno) + ")");
    std::FILE* bruto = saida.release();
    if (std::fclose(bruto) != 0) falhar("falha ao gravar (" + descricaoErrno(errno) + ")");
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
    if (std::fflush(celulas_.get()) != 0) falhar("falha ao gravar o temporário (" + descricaoErrno(errno) + ")");
    if (sistema::arquivoEmUso(destino_)) falhar("o arquivo está em uso por outro programa");
    if (linhasTemporario_.empty() || menorLargura_ == ultimaColuna_) {
        // Toda linha já tem a largura final: o temporário é o arquivo.
        std::FILE* bruto = celulas_.release();
        if (std::fclose(bruto) != 0) falhar("falha ao gravar o temporário (" + descricaoErrno(errno) + ")");
        sistema::substituirArquivo(temporarioCelulas_, destino_);
        temporarioCelulas_.clear();
        concluido_ = true;
        return;
    }
    std::filesystem::path final;
    Arquivo saida(criarTemporario(destino_, ".csv.tmp", "wbx", final));
    if (!saida) falhar("não foi possível gravar na pasta (" + descricaoErrno(errno) + ")");
    try {
        montarFinal(std::move(saida));
        sistema::substituirArquivo(final, destino_);
    } catch (...) {
        std::error_code erro;
        std::filesystem::remove(final, erro);
        throw;
    }
    concluido_ = true;
    celulas_.reset();  // o temporário das linhas já não serve
    std::error_code erro;
    std::filesystem::remove(temporarioCelulas_, erro);
    temporarioCelulas_.clear();
}

}  // namespace orbe::planilha
