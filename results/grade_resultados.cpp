#include "results/grade_resultados.h"

#include <algorithm>
#include <utility>

#include "base/erro.h"
#include "base/regional.h"
#include "base/sistema.h"

namespace orbe {

int dividirRegistroCritica(std::string_view registro, std::array<std::string_view, 6>& campos) {
    campos = {};
    int coluna = 0;
    for (; coluna < 5; ++coluna) {
        const std::size_t fim = registro.find(';');
        if (fim == std::string_view::npos) break;
        campos[static_cast<std::size_t>(coluna)] = registro.substr(0, fim);
        registro.remove_prefix(fim + 1);
    }
    campos[static_cast<std::size_t>(coluna)] = registro;
    return coluna + 1;
}

void GradeResultados::Linha::definir(std::size_t coluna, std::string_view texto) {
    // Sem replace: o GCC 12 com -O3 acusa nele uma falsa cópia sobreposta (-Wrestrict).
    const std::size_t i = inicio(coluna);
    const std::size_t fim = i + tamanhos_[coluna];
    if (fim == textos_.size()) {
        // A última célula preenchida (o caso de quem enche a linha em ordem).
        textos_.resize(i);
        textos_.append(texto);
    } else {
        std::string novo;
        novo.reserve(textos_.size() - tamanhos_[coluna] + texto.size());
        novo.append(textos_, 0, i).append(texto).append(textos_, fim);
        textos_.swap(novo);
    }
    tamanhos_[coluna] = static_cast<std::uint8_t>(texto.size());
    // Linha esvaziada devolve o seu bloco: a grade limpa antes de uma nova execução
    // não segura a memória das críticas anteriores.
    if (textos_.empty() && textos_.capacity() > 0) std::string().swap(textos_);
}

void GradeResultados::Leitor::esquecer() {
    leitura.esquecer();
    for (LinhaLida& l : lidas) l.linha = 0;
    proxima = 0;
}

void GradeResultados::definirQuantidadeLinhas(int n) {
    quantidade_ = n < 1 ? 1 : n;
    if (linhas_.size() > static_cast<std::size_t>(quantidade_)) linhas_.resize(static_cast<std::size_t>(quantidade_));
    // As linhas do arquivo que saem não voltam quando a grade cresce de novo.
    registros_ = std::min(registros_, quantidade_ - 1);
    if (registros_ <= 0) {
        registros_ = 0;
        arquivo_.reset();
    }
    std::erase_if(alteradas_, [this](int linha) { return linha >= quantidade_; });
}

std::string_view GradeResultados::celula(int linha, int coluna) const {
    if (celulaCabecalho(linha, coluna)) return cabecalho_[static_cast<std::size_t>(linha)];
    if (!dentro(linha, coluna)) return {};
    if (coluna < kColunasVisiveis && doArquivo(linha)) {
        const LinhaLida& lida = this->lida(linha);
        if (coluna == 0) return lida.ordem;
        if (coluna <= lida.alcance) {
            const auto c = static_cast<std::size_t>(coluna - 1);
            return std::string_view(lida.texto).substr(lida.inicios[c], lida.tamanhos[c]);
        }
    }
    return propria(linha, coluna);
}

void GradeResultados::definirCelula(int linha, int coluna, std::string_view texto) {
    if (texto.size() > ShortString::kMaximo) texto = texto.substr(0, ShortString::kMaximo);
    if (celulaCabecalho(linha, coluna)) {
        cabecalho_[static_cast<std::size_t>(linha)].assign(texto);
        return;
    }
    if (!dentro(linha, coluna)) return;
    const auto l = static_cast<std::size_t>(linha);
    const auto c = static_cast<std::size_t>(coluna);
    const bool doArquivo = this->doArquivo(linha);
    if (!doArquivo && l < linhas_.size()) return linhas_[l].definir(c, texto);
    if (!doArquivo && texto.empty()) return;  // uma linha que a grade não guarda já está vazia
    // A vista pode apontar para a própria grade, que vai mudar de lugar: o texto vai copiado.
    const std::string copia(texto);
    if (doArquivo) copiarDoArquivo(linha);
    if (l >= linhas_.size()) linhas_.resize(l + 1);
    linhas_[l].definir(c, copia);
}

void GradeResultados::esvaziarLinhas() {
    arquivo_.reset();
    registros_ = 0;
    alteradas_.clear();
    leitor_.esquecer();
    if (linhas_.size() > 1) linhas_.resize(1);
    for (int i = 1; i < kLinhasCabecalho && i <= quantidade_; ++i) cabecalho_[static_cast<std::size_t>(i)].clear();
}

void GradeResultados::mostrarRegistros(std::shared_ptr<const LinhasIndexadas> arquivo, std::size_t primeiraLinha,
                                       int registros, const std::vector<int>& curtos) {
    // Um registro curto deixa as suas últimas colunas como estavam: se estavam no arquivo
    // anterior, passam para a grade antes que ele saia.
    for (int linha : curtos)
        if (doArquivo(linha)) copiarDoArquivo(linha);
    alteradas_.clear();
    leitor_.esquecer();
    registros_ = std::max(0, std::min(registros, quantidade_ - 1));
    arquivo_ = registros_ > 0 ? std::move(arquivo) : nullptr;
    primeiraLinha_ = primeiraLinha;
}

const GradeResultados::LinhaLida& GradeResultados::lida(int linha) const {
    for (const LinhaLida& l : leitor_.lidas)
        if (l.linha == linha) return l;
    LinhaLida& l = leitor_.lidas[leitor_.proxima];
    leitor_.proxima = (leitor_.proxima + 1) % leitor_.lidas.size();
    l.linha = linha;
    arquivo_->linha(primeiraLinha_ + static_cast<std::size_t>(linha - 1), leitor_.leitura, l.texto);
    l.ordem = regional::formatarMilhar(linha);
    std::array<std::string_view, 6> campos;
    l.alcance = dividirRegistroCritica(l.texto, campos);
    for (std::size_t c = 0; c < static_cast<std::size_t>(l.alcance); ++c) {
        l.inicios[c] = static_cast<std::size_t>(campos[c].data() - l.texto.data());
        l.tamanhos[c] = static_cast<std::uint8_t>(std::min<std::size_t>(campos[c].size(), ShortString::kMaximo));
    }
    return l;
}

void GradeResultados::exigirArquivoIntacto() const {
    if (!arquivo_ || !arquivo_->mudou()) return;
    throw Erro("O arquivo de críticas \"" + sistema::utf8DoCaminho(arquivo_->caminho()) +
               "\" foi alterado por outro programa depois de lido na grade; nada foi gravado. A grade o lê de "
               "novo: repita o comando.");
}

void GradeResultados::copiarDoArquivo(int linha) {
    const LinhaLida lida = this->lida(linha);  // cópia: as escritas abaixo não tocam a leitura
    alteradas_.insert(linha);
    const auto l = static_cast<std::size_t>(linha);
    if (l >= linhas_.size()) linhas_.resize(l + 1);
    linhas_[l].definir(0, lida.ordem);
    for (int c = 1; c <= lida.alcance; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        linhas_[l].definir(static_cast<std::size_t>(c), std::string_view(lida.texto).substr(lida.inicios[i], lida.tamanhos[i]));
    }
}

}  // namespace orbe
