#include "run/criticas_execucao.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/temporario_anonimo.h"

namespace orbe {

namespace {

[[noreturn]] void falhaTemporario(const char* acao, std::error_code erro) {
    throw Erro(std::string("Não foi possível ") + acao + " o arquivo temporário das críticas na pasta \"" +
               sistema::caminhoParaMensagem(sistema::pastaTemporariaDoUsuario()) +
               "\": " + sistema::motivoEmPortugues(erro) + ".");
}

[[noreturn]] void falhaTemporario(const char* acao, int numero) {
    falhaTemporario(acao, std::error_code(numero ? numero : EIO, std::generic_category()));
}

// Registro no temporário: linha e coluna (32 bits cada) e os seis textos, cada um com o seu
// tamanho (32 bits) à frente. Montado inteiro antes: uma só escrita por crítica.
void acrescentarInteiro(std::string& registro, std::uint32_t v) {
    registro.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Falso no fim do arquivo, antes do primeiro byte do registro.
bool lerInteiro(std::FILE* f, std::uint32_t& v, bool inicioRegistro) {
    if (std::fread(&v, sizeof v, 1, f) == 1) return true;
    if (inicioRegistro && std::feof(f)) return false;
    falhaTemporario("ler", std::ferror(f) ? errno : EIO);
}

void lerTexto(std::FILE* f, std::string& texto) {
    std::uint32_t tamanho = 0;
    lerInteiro(f, tamanho, false);
    texto.resize(tamanho);
    if (tamanho > 0 && std::fread(texto.data(), 1, tamanho, f) != tamanho)
        falhaTemporario("ler", std::ferror(f) ? errno : EIO);
}

template <class Mapa>
void contar(Mapa& mapa, std::string_view chave) {
    auto achada = mapa.find(chave);
    if (achada != mapa.end()) ++achada->second;
    else mapa.emplace(std::string(chave), 1);
}

// Maior primeiro; empates pelo nome.
std::vector<Contagem> ordenadas(std::vector<Contagem> lista) {
    std::sort(lista.begin(), lista.end(), [](const Contagem& a, const Contagem& b) {
        return a.quantidade != b.quantidade ? a.quantidade > b.quantidade : a.nome < b.nome;
    });
    return lista;
}

const std::string& aberturaValor() {
    static const std::string abertura = win1252DeUtf8("Valor [");
    return abertura;
}

// O que vem depois do valor citado ("] não esperado para sexo."), ou vazio quando a mensagem
// não cita um valor. O fim não tem colchete: o último ']' fecha o valor.
std::string_view fimDoValor(std::string_view analise) {
    const std::string& abertura = aberturaValor();
    if (analise.substr(0, abertura.size()) != abertura) return {};
    const std::size_t fecho = analise.rfind(']');
    if (fecho == std::string_view::npos || fecho < abertura.size()) return {};
    return analise.substr(fecho);
}

std::string tipoComFim(std::string_view fim) {
    static const std::string reticencias = win1252DeUtf8("Valor […");
    return reticencias + std::string(fim);
}

}  // namespace

std::string tipoDeMensagem(std::string_view analise) {
    const std::string_view fim = fimDoValor(analise);
    return fim.empty() ? std::string(analise) : tipoComFim(fim);
}

CriticasDaExecucao::CriticasDaExecucao(bool guardarCriticas) {
    if (!guardarCriticas) return;
    // Na pasta temporária do usuário (TMPDIR), sem nome: some com o processo, mesmo morto.
    std::error_code erro;
    temporario_ = sistema::criarTemporarioAnonimo(erro);
    if (!temporario_) falhaTemporario("criar", erro);
}

CriticasDaExecucao::~CriticasDaExecucao() = default;

void CriticasDaExecucao::critica(const CriticaObservada& critica) {
    ++quantidade_;
    contar(porCampo_, critica.campo);
    const std::string_view fim = fimDoValor(critica.analise);
    if (fim.empty()) contar(porMensagem_, critica.analise);
    else contar(porFimDeValor_, fim);
    if (temporario_) guardar(critica);
}

void CriticasDaExecucao::guardar(const CriticaObservada& c) {
    // As do cabeçalho são poucas (uma por coluna) e vão para a frente: ficam na memória.
    if (c.linha == 1) {
        cabecalho_.push_back({c.linha, c.coluna, std::string(c.campo), std::string(c.valor), std::string(c.analise),
                              std::string(c.data), std::string(c.hora), std::string(c.pesquisador)});
        return;
    }
    registro_.clear();
    acrescentarInteiro(registro_, static_cast<std::uint32_t>(c.linha));
    acrescentarInteiro(registro_, static_cast<std::uint32_t>(c.coluna));
    for (std::string_view texto : {c.campo, c.valor, c.analise, c.data, c.hora, c.pesquisador}) {
        acrescentarInteiro(registro_, static_cast<std::uint32_t>(texto.size()));
        registro_ += texto;
    }
    try {
        if (std::fwrite(registro_.data(), 1, registro_.size(), temporario_.get()) != registro_.size())
            falhaTemporario("gravar", errno);
    } catch (const Erro& e) {
        // A validação segue inteira; só quem pedir as críticas depois fica sabendo.
        falhaGuardar_ = e.what();
        temporario_.reset();
    }
}

void CriticasDaExecucao::concluida(const ConclusaoExecucao& conclusao) {
    conclusao_ = conclusao;
    identidade_ = sistema::identidadeArquivo(conclusao.planilha);
}

std::vector<Contagem> CriticasDaExecucao::porCampo() const {
    std::vector<Contagem> lista;
    for (const auto& [nome, quantidade] : porCampo_) lista.push_back({nome, quantidade});
    return ordenadas(std::move(lista));
}

std::vector<Contagem> CriticasDaExecucao::porTipoMensagem() const {
    std::vector<Contagem> lista;
    for (const auto& [fim, quantidade] : porFimDeValor_) lista.push_back({tipoComFim(fim), quantidade});
    // Uma mensagem sem valor nunca tem o mesmo texto de um tipo com "[…]": não há o que juntar.
    for (const auto& [mensagem, quantidade] : porMensagem_) lista.push_back({mensagem, quantidade});
    return ordenadas(std::move(lista));
}

CriticasDaExecucao::Leitor CriticasDaExecucao::percorrer() {
    if (!falhaGuardar_.empty()) throw Erro(falhaGuardar_);
    if (!temporario_) throw Erro("As críticas desta execução não foram guardadas.");
    if (std::fflush(temporario_.get()) != 0) falhaTemporario("gravar", errno);
    std::rewind(temporario_.get());
    return Leitor(*this);
}

CriticasDaExecucao::Leitor::Leitor(CriticasDaExecucao& criticas) : criticas_(criticas) {}

const CriticaGuardada* CriticasDaExecucao::Leitor::proxima() {
    if (proximaCabecalho_ < criticas_.cabecalho_.size()) return &criticas_.cabecalho_[proximaCabecalho_++];
    std::FILE* f = criticas_.temporario_.get();
    std::uint32_t linha = 0, coluna = 0;
    if (!lerInteiro(f, linha, true)) return nullptr;
    lerInteiro(f, coluna, false);
    atual_.linha = static_cast<int>(linha);
    atual_.coluna = static_cast<int>(coluna);
    for (std::string* texto : {&atual_.campo, &atual_.valor, &atual_.analise, &atual_.data, &atual_.hora,
                               &atual_.pesquisador})
        lerTexto(f, *texto);
    return &atual_;
}

}  // namespace orbe
