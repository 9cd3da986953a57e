#include "sheet/csv_escrita.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "base/erro.h"
#include "base/sistema.h"
#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

namespace {

bool precisaAspas(std::string_view campo) {
    return campo.find_first_of(",\"\r\n") != std::string_view::npos;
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
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        nome = destino.parent_path() / ("." + destino.filename().string() + "." +
                                        std::to_string(aleatorio() % 1000000u) + std::string(sufixo));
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

// Registro no temporário: "campos bytes\n" e os bytes da linha; as linhas vazias entre
// duas com valor vão como registros de zero campos, as vazias do fim nem entram.
void EscritorCsv::fecharLinhaAtual() {
    if (camposLinha_ == 0) return;
    for (int vazia = linhaGravada_ + 1; vazia < linhaAtual_; ++vazia) gravarRegistro(0, {});
    gravarRegistro(camposLinha_, linha_);
    linhaGravada_ = linhaAtual_;
    if (camposLinha_ > ultimaColuna_) ultimaColuna_ = camposLinha_;
    linha_.clear();
    camposLinha_ = 0;
}

void EscritorCsv::gravarRegistro(int campos, std::string_view conteudo) {
    ++linhasGravadas_;
    bytesConteudo_ += conteudo.size();
    camposGravados_ += static_cast<std::uint64_t>(campos > 0 ? campos : 1);
    auto cabecalho = std::to_string(campos) + " " + std::to_string(conteudo.size()) + "\n";
    if (std::fwrite(cabecalho.data(), 1, cabecalho.size(), celulas_.get()) != cabecalho.size() ||
        (!conteudo.empty() &&
         std::fwrite(conteudo.data(), 1, conteudo.size(), celulas_.get()) != conteudo.size()))
        falhar("falha ao gravar o temporário (" + descricaoErrno(errno) + ")");
}

void EscritorCsv::montarFinal(Arquivo saida) {
    std::rewind(celulas_.get());
    std::array<char, 1 << 16> bloco{};
    for (;;) {
        long campos = 0;
        unsigned long long bytes = 0;
        int lidos = std::fscanf(celulas_.get(), "%ld %llu", &campos, &bytes);
        if (lidos == EOF) break;
        if (lidos != 2 || std::fgetc(celulas_.get()) != '\n') falhar("temporário corrompido");
        while (bytes > 0) {
            auto parte = bytes < bloco.size() ? static_cast<std::size_t>(bytes) : bloco.size();
            if (std::fread(bloco.data(), 1, parte, celulas_.get()) != parte)
                falhar("temporário corrompido");
            if (std::fwrite(bloco.data(), 1, parte, saida.get()) != parte)
                falhar("falha ao gravar (" + descricaoErrno(errno) + ")");
            bytes -= parte;
        }
        // Completa com campos vazios até a última coluna do arquivo.
        long faltam = ultimaColuna_ - (campos == 0 ? 1 : campos);
        std::string resto(static_cast<std::size_t>(faltam > 0 ? faltam : 0), ',');
        resto += "\r\n";
        if (std::fwrite(resto.data(), 1, resto.size(), saida.get()) != resto.size())
            falhar("falha ao gravar (" + descricaoErrno(errno) + ")");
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
}

}  // namespace orbe::planilha
