#include "sheet/planilha_marcada.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/falhas_sistema.h"
#include "base/gravacao_atomica.h"
#include "base/texto_util.h"
#include "comum/formato_data.h"
#include "escrita/celulas_xml.h"
#include "escrita/pacote_xlsx.h"
#include "escrita/parte_temporaria.h"
#include "escrita/xml_escrita.h"
#include "escrita/zip_escrita.h"
#include "sheet/fatias_linhas.h"

namespace orbe::planilha {

namespace {

enum class FormaData { Data, Hora, DataHora };

// A mesma escolha da conversão em texto: só hora abaixo de um dia; data sem hora quando a
// hora do dia é zero (o serial 1,0 é uma data, 01/01/1900, não uma hora).
FormaData formaDaData(double serial) {
    if (serial >= 0 && serial < 1) return FormaData::Hora;
    const DataHora dh = dataHoraDeSerial(serial);
    if (dh.hora == 0 && dh.minuto == 0 && dh.segundo == 0 && dh.milissegundo == 0) return FormaData::Data;
    return FormaData::DataHora;
}

int estiloDe(bool marcada, std::optional<FormaData> data) {
    int estilo = marcada ? kEstiloMarcada : kEstiloPadrao;
    if (data) estilo += *data == FormaData::Data ? 1 : *data == FormaData::Hora ? 2 : 3;
    return estilo;
}

// Numa nota não cabem caracteres de controle; a quebra de linha entre críticas fica.
std::string textoDeNota(std::string_view win1252) {
    std::string texto(cortarTexto(win1252));
    for (char& c : texto)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = ' ';
    return texto;
}

// Uma crítica da linha atual da "Pesquisa", com o que sobrevive ao próximo pedido.
struct NotaCelula {
    int coluna;
    std::string critica;
};

constexpr const char* kNomePesquisa = "Pesquisa";

std::string nomeCriticas(int indice) {
    std::string nome = "Críticas";
    if (indice > 1) nome += " " + std::to_string(indice);
    return nome;
}

LeiauteFolha leiauteCriticas(int indice) {
    LeiauteFolha f;
    f.nomeUtf8 = nomeCriticas(indice);
    f.ultimaColuna = 5;
    f.larguras = {{1, 9}, {2, 9}, {3, 22}, {4, 28}, {5, 80}};
    f.filtro = true;
    f.umaPaginaDeLargura = true;
    return f;
}

[[noreturn]] void falharTemporario(const char* acao, std::error_code erro = {}) {
    if (!erro) erro = std::error_code(errno ? errno : EIO, std::generic_category());
    throw Erro(std::string("Não foi possível ") + acao + " um arquivo temporário na pasta \"" +
               sistema::caminhoParaMensagem(sistema::pastaTemporariaDoUsuario()) +
               "\": " + sistema::motivoEmPortugues(erro) + ".");
}

// Críticas copiadas, para passar a outro trabalhador (a vista de MarcaCritica não dura): os
// textos de todas num só buffer (uma alocação por crítica custava à thread da validação).
class LoteCriticas {
public:
    void acrescentar(const MarcaCritica& m) {
        criticas_.push_back({m.linha, m.coluna, static_cast<std::uint32_t>(textos_.size()),
                             static_cast<std::uint32_t>(m.campo.size()), static_cast<std::uint32_t>(m.valor.size()),
                             static_cast<std::uint32_t>(m.critica.size())});
        textos_ += m.campo;
        textos_ += m.valor;
        textos_ += m.critica;
    }
    std::size_t size() const { return criticas_.size(); }
    bool empty() const { return criticas_.empty(); }
    void clear() {
        criticas_.clear();
        textos_.clear();
    }
    // O lote em binário, para ser lido de novo por lerDe (no mesmo processo).
    void gravarEm(std::FILE* f) const {
        const std::uint64_t tamanhos[2] = {criticas_.size(), textos_.size()};
        if (std::fwrite(tamanhos, sizeof tamanhos, 1, f) != 1 ||
            (!criticas_.empty() && std::fwrite(criticas_.data(), sizeof(Copiada), criticas_.size(), f) != criticas_.size()) ||
            (!textos_.empty() && std::fwrite(textos_.data(), 1, textos_.size(), f) != textos_.size()))
            falharTemporario("gravar");
    }
    // Falso no fim do arquivo.
    bool lerDe(std::FILE* f) {
        std::uint64_t tamanhos[2];
        if (std::fread(tamanhos, sizeof tamanhos, 1, f) != 1) {
            if (std::ferror(f)) falharTemporario("ler");
            return false;
        }
        criticas_.resize(tamanhos[0]);
        textos_.resize(tamanhos[1]);
        if ((!criticas_.empty() && std::fread(criticas_.data(), sizeof(Copiada), criticas_.size(), f) != criticas_.size()) ||
            (!textos_.empty() && std::fread(textos_.data(), 1, textos_.size(), f) != textos_.size()))
            falharTemporario("ler");
        return true;
    }

    MarcaCritica operator[](std::size_t i) const {
        const Copiada& c = criticas_[i];
        const std::string_view t = textos_;
        return {c.linha, c.coluna, t.substr(c.inicio, c.campo), t.substr(c.inicio + c.campo, c.valor),
                t.substr(c.inicio + c.campo + c.valor, c.critica)};
    }

private:
    struct Copiada {
        int linha, coluna;
        std::uint32_t inicio, campo, valor, critica;
    };
    std::vector<Copiada> criticas_;
    std::string textos_;
};

// As críticas já montadas, guardadas para montar as partes delas de novo (quando as do
// cabeçalho chegam depois das outras e têm de ir na frente), num temporário sem nome.
class RegistroCriticas {
public:
    RegistroCriticas() {
        std::error_code erro;
        arquivo_ = sistema::criarTemporarioAnonimo(erro);
        if (!arquivo_) falharTemporario("criar", erro);
        std::setvbuf(arquivo_.get(), nullptr, _IOFBF, 1 << 20);
    }
    void gravar(const LoteCriticas& lote) { lote.gravarEm(arquivo_.get()); }
    // Do começo, lote a lote.
    template <class Receber>
    void reler(Receber receber) {
        std::FILE* f = arquivo_.get();
        if (std::fflush(f) != 0) falharTemporario("gravar");
        std::rewind(f);
        LoteCriticas lote;
        while (lote.lerDe(f))
            for (std::size_t i = 0; i < lote.size(); ++i) receber(lote[i]);
    }

private:
    sistema::ArquivoC arquivo_;
};

// O que as partes das críticas sabem da "Pesquisa".
struct LimitesPesquisa {
    int linhas = kMaiorLinha;  // as linhas copiadas (na execução, ainda não se sabe: todas)
    int colunas = 0;
    int linhaEmFoco = 0;
    int colunaEmFoco = 0;
};

// As folhas "Críticas", as notas da "Pesquisa" e o desenho das notas saem só das críticas:
// cada um montado por um trabalhador seu enquanto a "Pesquisa" é montada, dos mesmos lotes de
// críticas, que chegam por filas curtas (a memória não cresce com elas). O começo de cada
// parte (a dimensão, o mapa das caixas) só se sabe no fim: vai num trecho à parte, emendado ao
// corpo na cópia para o pacote.
class PartesDasCriticas {
public:
    enum class Papel { Criticas, Notas, Desenho };

    // `registro`, se dado, recebe cada lote depois de montado (no trabalhador).
    PartesDasCriticas(const LimitesPesquisa& limites, Papel papel, RegistroCriticas* registro)
        : c_(limites), papel_(papel), registro_(registro), letras_(limites.colunas), trabalhador_([this] { trabalhar(); }) {}
    ~PartesDasCriticas() {
        {
            std::lock_guard trava(mutex_);
            fim_ = true;
            parar_ = true;
        }
        mudou_.notify_all();
        if (trabalhador_.joinable()) trabalhador_.join();
    }
    PartesDasCriticas(const PartesDasCriticas&) = delete;
    PartesDasCriticas& operator=(const PartesDasCriticas&) = delete;

    // Espera a vez se a fila está cheia; relança a falha do trabalhador.
    void entregar(std::shared_ptr<const LoteCriticas> lote) {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return fila_.size() < kLotesNaFila || falha_; });
        if (falha_) std::rethrow_exception(falha_);
        fila_.push_back(std::move(lote));
        mudou_.notify_all();
    }

    // Espera o trabalhador terminar; relança a falha dele.
    void concluir() {
        {
            std::unique_lock trava(mutex_);
            fim_ = true;
            mudou_.notify_all();
            mudou_.wait(trava, [&] { return terminou_; });
        }
        trabalhador_.join();
        if (falha_) std::rethrow_exception(falha_);
    }

    // Depois de concluir(): as partes comprimidas, para o pacote.
    void acrescentarPartesA(EscritaZip& zip) {
        if (notas_) notas_->acrescentarA(zip, inicioNotas(), fimNotas());
        if (desenho_) desenho_->acrescentarA(zip, inicioDesenhoNotas(quantidadeNotas_), fimDesenhoNotas());
        for (FolhaFechada& folha : criticasFechadas_) folha.parte->acrescentarA(zip, folha.cabeca);
        criticasFechadas_.clear();
    }
    bool temNotas() const { return quantidadeNotas_ > 0; }
    const std::vector<LeiauteFolha>& folhasCriticas() const { return folhasCriticas_; }
    std::int64_t total() const { return totalCriticas_; }

private:
    static constexpr std::size_t kLotesNaFila = 4;

    void trabalhar() {
        try {
            bool parado = false;
            for (;;) {
                std::shared_ptr<const LoteCriticas> lote;
                {
                    std::unique_lock trava(mutex_);
                    mudou_.wait(trava, [&] { return !fila_.empty() || fim_; });
                    parado = parar_;
                    if (parado || fila_.empty()) break;
                    lote = std::move(fila_.front());
                    fila_.pop_front();
                    mudou_.notify_all();
                }
                for (std::size_t i = 0; i < lote->size(); ++i) processar((*lote)[i]);
                if (registro_) registro_->gravar(*lote);
            }
            if (!parado) terminar();
        } catch (...) {
            std::lock_guard trava(mutex_);
            falha_ = std::current_exception();
        }
        std::lock_guard trava(mutex_);
        terminou_ = true;
        mudou_.notify_all();
    }

    void processar(const MarcaCritica& c) {
        if (papel_ == Papel::Criticas) return gravarCritica(c);
        if (c.linha != linhaNotas_) gravarNotasDaLinha();
        linhaNotas_ = c.linha;
        // Críticas fora das linhas e colunas copiadas ficam só na "Críticas".
        if (c.linha >= 1 && c.linha <= c_.linhas && c.coluna >= 1 && c.coluna <= c_.colunas)
            notasDaLinha_.push_back({c.coluna, std::string(c.critica)});
    }

    void terminar() {
        if (papel_ == Papel::Criticas) {
            if (!criticas_) abrirFolhaCriticas();  // sem críticas, a "Críticas" só com o título
            fecharFolhaCriticas();
            return;
        }
        gravarNotasDaLinha();
        if (notas_) notas_->concluir();
        if (desenho_) desenho_->concluir();
    }

    void gravarNotasDaLinha() {
        if (notasDaLinha_.empty()) return;
        std::stable_sort(notasDaLinha_.begin(), notasDaLinha_.end(),
                         [](const NotaCelula& a, const NotaCelula& b) { return a.coluna < b.coluna; });
        for (auto nota = notasDaLinha_.begin(); nota != notasDaLinha_.end();) {
            const int coluna = nota->coluna;
            std::string texto = nota->critica;
            for (++nota; nota != notasDaLinha_.end() && nota->coluna == coluna; ++nota) {
                texto += '\n';
                texto += nota->critica;
            }
            gravarNota(linhaNotas_, coluna, textoDeNota(texto));
        }
        notasDaLinha_.clear();
    }

    void gravarNota(int linha, int coluna, const std::string& texto) {
        if (papel_ == Papel::Notas) {
            if (!notas_) notas_ = std::make_unique<ParteTemporaria>(kParteNotas, ParteTemporaria::Modo::Corpo);
            CompressaoParte& n = notas_->compressao();
            acrescentarNota(n.texto(), letras_.letras(coluna), linha, texto);
            n.entregarSeCheio();
        } else {
            if (!desenho_)
                desenho_ = std::make_unique<ParteTemporaria>(kParteDesenhoNotas, ParteTemporaria::Modo::Corpo);
            CompressaoParte& d = desenho_->compressao();
            acrescentarFormaNota(d.texto(), quantidadeNotas_, linha, coluna, texto,
                                 linha == c_.linhaEmFoco && coluna == c_.colunaEmFoco);
            d.entregarSeCheio();
        }
        ++quantidadeNotas_;
    }

    void abrirFolhaCriticas() {
        const int indice = static_cast<int>(folhasCriticas_.size()) + 1;
        folhasCriticas_.push_back(leiauteCriticas(indice));
        criticas_ = std::make_unique<ParteTemporaria>(parteFolha(indice + 1), ParteTemporaria::Modo::Corpo);
        linhaCriticas_ = 1;
        ligacoes_ = 0;
        hiperligacoes_.clear();
    }

    void fecharFolhaCriticas() {
        LeiauteFolha& f = folhasCriticas_.back();
        f.ultimaLinha = linhaCriticas_;
        FolhaFechada folha;
        folha.cabeca = inicioFolha(f);
        folha.cabeca += "<row r=\"1\">";
        static constexpr const char* kTitulos[] = {"Linha", "Célula", "Campo", "Valor", "Crítica"};
        static constexpr std::string_view kColunas[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; ++i) celulaTextoUtf8(folha.cabeca, kColunas[i], 1, kEstiloTitulo, kTitulos[i]);
        folha.cabeca += "</row>";
        criticas_->concluirComCauda(fimFolha(f, hiperligacoes_));
        folha.parte = std::move(criticas_);
        hiperligacoes_.clear();
        hiperligacoes_.shrink_to_fit();
        criticasFechadas_.push_back(std::move(folha));
    }

    void gravarCritica(const MarcaCritica& critica) {
        if (!criticas_ || linhaCriticas_ > kCriticasPorPlanilha) {
            if (criticas_) fecharFolhaCriticas();
            abrirFolhaCriticas();
        }
        ++totalCriticas_;
        const int linha = ++linhaCriticas_;
        CompressaoParte& parte = criticas_->compressao();
        std::string& s = parte.texto();
        s += "<row r=\"";
        acrescentarInteiro(s, linha);
        s += "\">";
        celulaNumero(s, "A", linha, kEstiloPadrao, critica.linha);
        std::string referencia = critica.coluna >= 1 && critica.coluna <= c_.colunas
                                     ? std::string(letras_.letras(critica.coluna))
                                     : letrasDaColuna(std::max(critica.coluna, 1));
        acrescentarInteiro(referencia, critica.linha);
        if (ligacoes_ < kLigacoesPorPlanilha) {
            celulaTextoUtf8(s, "B", linha, kEstiloLigacao, referencia);
            acrescentarLigacaoInterna(hiperligacoes_, "B", linha, kNomePesquisa, referencia);
            ++ligacoes_;
        } else {
            celulaLigacaoPorFormula(s, "B", linha, kEstiloLigacao, kNomePesquisa, referencia);
        }
        const std::string_view textos[] = {critica.campo, critica.valor, critica.critica};
        static constexpr std::string_view kColunas[] = {"C", "D", "E"};
        for (std::size_t i = 0; i < 3; ++i)
            if (!textos[i].empty()) celulaTexto(s, kColunas[i], linha, kEstiloPadrao, textos[i]);
        s += "</row>";
        parte.entregarSeCheio();
    }

    struct FolhaFechada {
        std::unique_ptr<ParteTemporaria> parte;  // com o fim já gravado
        std::string cabeca;
    };

    const LimitesPesquisa c_;
    const Papel papel_;
    RegistroCriticas* registro_;
    LetrasColunas letras_;

    // Do trabalhador.
    int linhaNotas_ = 0;
    std::vector<NotaCelula> notasDaLinha_;
    std::unique_ptr<ParteTemporaria> notas_, desenho_;
    std::int64_t quantidadeNotas_ = 0;
    std::unique_ptr<ParteTemporaria> criticas_;  // a folha em montagem
    std::vector<FolhaFechada> criticasFechadas_;
    std::vector<LeiauteFolha> folhasCriticas_;
    int linhaCriticas_ = 0;  // a última gravada na folha em montagem (1 é o título)
    int ligacoes_ = 0;       // ligações de verdade na folha em montagem
    std::string hiperligacoes_;
    std::int64_t totalCriticas_ = 0;

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::shared_ptr<const LoteCriticas>> fila_;
    bool fim_ = false;
    bool parar_ = false;  // destrutor sem concluir(): sai sem terminar as partes
    bool terminou_ = false;
    std::exception_ptr falha_;
    std::thread trabalhador_;  // por último: começa com o resto pronto
};

// As três partes das críticas, dos mesmos lotes.
class CriticasENotas {
public:
    explicit CriticasENotas(const LimitesPesquisa& limites, RegistroCriticas* registro = nullptr)
        : criticas_(limites, PartesDasCriticas::Papel::Criticas, registro),
          notas_(limites, PartesDasCriticas::Papel::Notas, nullptr),
          desenho_(limites, PartesDasCriticas::Papel::Desenho, nullptr) {}

    void acrescentar(const MarcaCritica& m) {
        if (!lote_) lote_ = std::make_shared<LoteCriticas>();
        lote_->acrescentar(m);
        if (lote_->size() >= kLote) entregar();
    }

    // Espera os trabalhadores terminarem; relança a falha de um deles.
    void concluir() {
        entregar();
        criticas_.concluir();
        notas_.concluir();
        desenho_.concluir();
    }

    // Depois de concluir(): as partes comprimidas, para o pacote (notas, desenho, "Críticas").
    void acrescentarPartesA(EscritaZip& zip) {
        notas_.acrescentarPartesA(zip);
        desenho_.acrescentarPartesA(zip);
        criticas_.acrescentarPartesA(zip);
    }
    bool temNotas() const { return notas_.temNotas(); }
    const std::vector<LeiauteFolha>& folhasCriticas() const { return criticas_.folhasCriticas(); }
    std::int64_t total() const { return criticas_.total(); }

private:
    static constexpr std::size_t kLote = 2048;

    void entregar() {
        if (!lote_ || lote_->empty()) return;
        std::shared_ptr<const LoteCriticas> lote = std::move(lote_);
        criticas_.entregar(lote);
        notas_.entregar(lote);
        desenho_.entregar(lote);
    }

    std::shared_ptr<LoteCriticas> lote_;
    PartesDasCriticas criticas_, notas_, desenho_;
};

// ---- A "Pesquisa" em trechos ----

// Trechos de uma parte montados e comprimidos por vários trabalhadores e gravados na ordem
// em que foram entregues, qualquer que seja o trabalhador que acabou primeiro. Poucos trechos
// em curso: a memória é de uns poucos trechos, qualquer que seja a parte.
class TrechosEmOrdem {
public:
    using Montar = std::function<void(std::string& xml)>;

    TrechosEmOrdem(int trabalhadores, ParteTemporaria& destino)
        : destino_(destino), limite_(static_cast<std::size_t>(trabalhadores + 2)) {
        for (int i = 0; i < trabalhadores; ++i) trabalhadores_.emplace_back([this] { trabalhar(); });
    }
    ~TrechosEmOrdem() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        mudou_.notify_all();
        for (std::thread& t : trabalhadores_) t.join();
    }
    TrechosEmOrdem(const TrechosEmOrdem&) = delete;
    TrechosEmOrdem& operator=(const TrechosEmOrdem&) = delete;

    // Espera a vez se já há trechos demais em curso; relança a falha de um trabalhador.
    void entregar(Montar montar) {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return emCurso_ < limite_ || falha_; });
        if (falha_) std::rethrow_exception(falha_);
        fila_.push_back({proximaOrdem_++, std::move(montar), nullptr});
        ++emCurso_;
        mudou_.notify_all();
    }

    // Uma tarefa sem trecho (a decodificação de uma fatia de linhas), na vez dela; quem a dá
    // sabe quando ela acabou. Relança a falha de um trabalhador.
    void executar(std::function<void()> tarefa) {
        std::unique_lock trava(mutex_);
        if (falha_) std::rethrow_exception(falha_);
        fila_.push_back({0, nullptr, std::move(tarefa)});
        mudou_.notify_all();
    }

    // Espera os trechos entregues chegarem ao destino; relança a falha de um trabalhador.
    void esperar() {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return emCurso_ == 0 || falha_; });
        if (falha_) std::rethrow_exception(falha_);
    }

private:
    struct Tarefa {
        std::uint64_t ordem;
        Montar montar;
        std::function<void()> avulsa;  // sem trecho
    };
    struct Pronto {
        std::string comprimido;
        ResumoParte resumo;
    };

    void trabalhar() {
        std::string xml;
        for (;;) {
            Tarefa tarefa;
            {
                std::unique_lock trava(mutex_);
                mudou_.wait(trava, [&] { return !fila_.empty() || parar_; });
                if (parar_) return;
                tarefa = std::move(fila_.front());
                fila_.pop_front();
            }
            if (tarefa.avulsa) {
                // Quem a deu guarda o que ela deu, e a falha dela.
                tarefa.avulsa();
                continue;
            }
            Pronto pronto;
            std::exception_ptr falha;
            try {
                xml.clear();
                tarefa.montar(xml);
                pronto.resumo = comprimirTrecho(xml, false, pronto.comprimido);
            } catch (...) {
                falha = std::current_exception();
            }
            if (xml.capacity() > 4 * CompressaoParte::kBloco) std::string().swap(xml);
            std::lock_guard trava(mutex_);
            if (falha && !falha_) falha_ = falha;
            prontos_.emplace(tarefa.ordem, std::move(pronto));
            // Quem completa a sequência grava o que ficou pronto, em ordem.
            for (auto p = prontos_.find(proximaGravar_); p != prontos_.end(); p = prontos_.find(proximaGravar_)) {
                if (!falha_) {
                    try {
                        destino_.escreverTrecho(p->second.comprimido, p->second.resumo);
                    } catch (...) {
                        falha_ = std::current_exception();
                    }
                }
                prontos_.erase(p);
                ++proximaGravar_;
                --emCurso_;
            }
            mudou_.notify_all();
        }
    }

    ParteTemporaria& destino_;
    const std::size_t limite_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<Tarefa> fila_;
    std::map<std::uint64_t, Pronto> prontos_;
    std::uint64_t proximaOrdem_ = 0;
    std::uint64_t proximaGravar_ = 0;
    std::size_t emCurso_ = 0;
    bool parar_ = false;
    std::exception_ptr falha_;
    std::vector<std::thread> trabalhadores_;
};

// As células de uma linha da "Pesquisa", com as marcas dela.
struct LinhaPesquisa {
    int numero = 0;
    std::vector<ValorCelula> valores;  // colunas 1 .. colunas
    std::vector<int> marcadas;         // colunas criticadas, em ordem
};

void gravarCelula(std::string& s, std::string_view letras, int linha, const ValorCelula& valor, bool marcada,
                  ModoTexto textos) {
    switch (valor.tipo) {
        case ValorCelula::Tipo::Numero:
            celulaNumero(s, letras, linha, estiloDe(marcada, std::nullopt), valor.numero);
            return;
        case ValorCelula::Tipo::Data:
            celulaNumero(s, letras, linha, estiloDe(marcada, formaDaData(valor.numero)),
                         serialParaPasta1900(valor.numero));
            return;
        case ValorCelula::Tipo::Logico:
            celulaLogica(s, letras, linha, estiloDe(marcada, std::nullopt), valor.logico);
            return;
        case ValorCelula::Tipo::Texto:
        case ValorCelula::Tipo::Erro:
            // O código de um erro (#N/A) vai como texto: é assim que a validação o leu.
            if (!valor.texto.empty()) {
                if (textos == ModoTexto::Utf8)
                    celulaTextoUtf8(s, letras, linha, estiloDe(marcada, std::nullopt), valor.texto);
                else
                    celulaTexto(s, letras, linha, estiloDe(marcada, std::nullopt), valor.texto);
                return;
            }
            [[fallthrough]];
        case ValorCelula::Tipo::Vazio:
            // Vazia só aparece quando criticada: a pintura precisa da célula.
            if (marcada) celulaVazia(s, letras, linha, kEstiloMarcada);
            return;
    }
}

void gravarLinhaPesquisa(std::string& s, LinhaPesquisa& linha, const LetrasColunas& letras, ModoTexto textos) {
    std::sort(linha.marcadas.begin(), linha.marcadas.end());
    s += "<row r=\"";
    acrescentarInteiro(s, linha.numero);
    s += "\">";
    auto marca = linha.marcadas.begin();
    for (std::size_t k = 0; k < linha.valores.size(); ++k) {
        const int coluna = static_cast<int>(k) + 1;
        while (marca != linha.marcadas.end() && *marca < coluna) ++marca;
        const bool marcada = marca != linha.marcadas.end() && *marca == coluna;
        gravarCelula(s, letras.letras(coluna), linha.numero, linha.valores[k], marcada, textos);
    }
    s += "</row>";
}

// A "Pesquisa" montada enquanto as críticas chegam: uma thread lê a pasta de novo, em ordem,
// um trecho de linhas por vez; cada trecho espera as marcas das suas linhas (as críticas até a
// última delas) e vai aos trabalhadores, que montam o XML e o comprimem. O corpo (da linha 2
// em diante) fica num temporário; a linha 1, cujas críticas vêm no fim da validação, vai no
// começo da parte, montado na conclusão. Trechos de tamanho fixo: os mesmos bytes com
// qualquer número de trabalhadores.
class PesquisaEmCurso {
public:
    // `abrir`, quando dado, abre a origem na thread da leitura (a da validação não espera).
    PesquisaEmCurso(PastaTrabalho* origem, std::function<std::unique_ptr<PastaTrabalho>()> abrir, ModoTexto textos,
                    int colunas, int trabalhadores)
        : origem_(origem),
          abrir_(std::move(abrir)),
          textos_(textos),
          colunas_(colunas),
          trabalhadores_(trabalhadores),
          letras_(colunas),
          corpo_(parteFolha(1), ParteTemporaria::Modo::Trechos),
          trechos_(trabalhadores, corpo_),
          leitura_([this] { ler(); }) {}
    ~PesquisaEmCurso() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        mudou_.notify_all();
        if (leitura_.joinable()) leitura_.join();
    }
    PesquisaEmCurso(const PesquisaEmCurso&) = delete;
    PesquisaEmCurso& operator=(const PesquisaEmCurso&) = delete;

    // Em ordem de linha (as da linha 1 a qualquer momento).
    void marcar(int linha, int coluna) {
        if (coluna < 1 || coluna > colunas_) return;
        std::lock_guard trava(mutex_);
        if (linha == 1) {
            marcasCabecalho_.push_back(coluna);
            return;
        }
        marcas_.emplace_back(linha, coluna);
        avancar(linha - 1);
    }

    void validadasAte(int linha) {
        std::lock_guard trava(mutex_);
        avancar(linha);
    }

    // Todas as críticas vieram e a planilha tem `linhas` linhas: espera o corpo chegar ao
    // temporário. Lança a falha da leitura de uma célula copiada, ou a de um trabalhador.
    void concluir(int linhas) {
        {
            std::unique_lock trava(mutex_);
            linhas_ = linhas;
            fim_ = true;
            mudou_.notify_all();
            mudou_.wait(trava, [&] { return leituraTerminou_; });
        }
        leitura_.join();
        if (falhaLeitura_ && linhaFalha_ <= linhas) std::rethrow_exception(falhaLeitura_);
        trechos_.esperar();
    }

    // Depois de concluir(): o começo da parte, até a linha 1 inclusive.
    std::string cabeca(const LeiauteFolha& leiaute) {
        std::string s = inicioFolha(leiaute);
        if (linhas_ >= 1 && cabecalho_.numero == 1) {
            cabecalho_.marcadas = marcasCabecalho_;
            gravarLinhaPesquisa(s, cabecalho_, letras_, textos_);
        }
        return s;
    }
    ParteTemporaria& corpo() { return corpo_; }

private:
    static constexpr int kLinhasPorTrecho = 256;

    // Com a trava: acorda a leitura só quando chega a linha que ela espera (uma chamada ao
    // sistema por crítica custava à thread da validação).
    void avancar(int linha) {
        if (linha <= validadas_) return;
        validadas_ = linha;
        if (esperada_ > 0 && validadas_ >= esperada_) {
            esperada_ = 0;
            mudou_.notify_all();
        }
    }

    void ler() {
        try {
            lerTudo();
        } catch (...) {
            std::lock_guard trava(mutex_);
            if (!falhaLeitura_) {
                falhaLeitura_ = std::current_exception();
                linhaFalha_ = 0;
            }
        }
        std::lock_guard trava(mutex_);
        leituraTerminou_ = true;
        mudou_.notify_all();
    }

    // Até onde ler: as linhas da planilha, quando já se sabe.
    int limite() {
        std::lock_guard trava(mutex_);
        return fim_ ? linhas_ : kMaiorLinha;
    }

    void lerTudo() {
        if (!origem_) {
            aberta_ = abrir_();
            origem_ = aberta_.get();
        }
        cabecalho_ = linhaVazia(1);
        lerPorFatias();
        terminarTrechos();
    }

    LinhaPesquisa linhaVazia(int numero) const {
        LinhaPesquisa linha;
        linha.numero = numero;
        linha.valores.resize(static_cast<std::size_t>(colunas_));
        return linha;
    }

    // Uma fatia tirada da pasta, decodificada por um trabalhador, e as linhas dela.
    struct FatiaEmCurso {
        std::unique_ptr<FatiaLinhas> fatia;
        std::vector<LinhaPesquisa> linhas;
        std::exception_ptr falha;  // a da primeira célula ilegível (as linhas param antes dela)
        int linhaFalha = 0;
        bool pronta = false;
    };

    // No trabalhador; não lança (a falha fica na fatia).
    void decodificar(const LeitorFatias& leitor, FatiaEmCurso& e) {
        leitor.decodificar(*e.fatia);
        FatiaLinhas& f = *e.fatia;
        if (f.decodificada() && !f.irregular()) {
            const int quantas = f.quantidade();
            e.linhas.reserve(static_cast<std::size_t>(quantas));
            for (int i = 0; i < quantas && !e.falha; ++i) {
                LinhaPesquisa linha;
                linha.numero = f.numero(i);
                linha.valores.resize(static_cast<std::size_t>(colunas_));
                try {
                    for (int c = 1; c <= colunas_; ++c) linha.valores[static_cast<std::size_t>(c - 1)] = f.valor(i, c);
                    e.linhas.push_back(std::move(linha));
                } catch (...) {
                    e.falha = std::current_exception();
                    e.linhaFalha = linha.numero;
                }
            }
        }
        std::lock_guard trava(mutex_);
        e.pronta = true;
        mudou_.notify_all();
    }

    // As fatias da pasta (no .xlsx, o XML cortado nas linhas), decodificadas pelos trabalhadores
    // e confirmadas aqui, em ordem; as linhas delas vão para os trechos de tamanho fixo.
    void lerPorFatias() {
        std::unique_ptr<LeitorFatias> leitor = origem_->lerFatias(colunas_);
        std::deque<std::shared_ptr<FatiaEmCurso>> emCurso;
        // Nenhuma fatia fica com um trabalhador quando esta função sai.
        auto esperarTodas = [&] {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [&] { return std::all_of(emCurso.begin(), emCurso.end(), [](const auto& e) { return e->pronta; }); });
        };
        struct AoSair {
            std::function<void()> f;
            ~AoSair() { f(); }
        } aoSair{[&] {
            esperarTodas();
            for (auto& e : emCurso) leitor->devolver(std::move(e->fatia));
            emCurso.clear();
        }};
        const std::size_t maximo = static_cast<std::size_t>(trabalhadores_ + 1);
        bool semMais = false;
        bool tirouAlguma = false;  // a primeira fatia sempre: é a da linha 1
        for (;;) {
            while (!semMais && emCurso.size() < maximo && (!tirouAlguma || proximaDoTrecho_ <= limite())) {
                tirouAlguma = true;
                std::unique_ptr<FatiaLinhas> fatia = leitor->proximaFatia();
                if (!fatia) {
                    semMais = true;
                    break;
                }
                auto e = std::make_shared<FatiaEmCurso>();
                e->fatia = std::move(fatia);
                emCurso.push_back(e);
                trechos_.executar([this, &leitor, e] { decodificar(*leitor, *e); });
            }
            if (emCurso.empty()) return;
            const std::shared_ptr<FatiaEmCurso> e = emCurso.front();
            {
                std::unique_lock trava(mutex_);
                mudou_.wait(trava, [&] { return e->pronta; });
                if (parar_) return;
            }
            if (!leitor->confirmar(*e->fatia)) {
                // Ela e as tiradas depois dela não valem: a leitura recomeça das linhas dela.
                esperarTodas();
                for (auto& outra : emCurso) leitor->devolver(std::move(outra->fatia));
                emCurso.clear();
                semMais = false;
                continue;
            }
            emCurso.pop_front();
            int ultima = proximaDoTrecho_ - 1;
            for (LinhaPesquisa& linha : e->linhas) {
                ultima = linha.numero;
                if (!juntar(std::move(linha))) return leitor->devolver(std::move(e->fatia));
            }
            const std::exception_ptr depois = e->fatia->falhaDepois();
            leitor->devolver(std::move(e->fatia));
            if (e->falha || depois) {
                std::lock_guard trava(mutex_);
                falhaLeitura_ = e->falha ? e->falha : depois;
                linhaFalha_ = e->falha ? e->linhaFalha : ultima + 1;
                return;
            }
        }
    }

    // As linhas em ordem crescente: as que faltam entre elas (vazias no arquivo) entram vazias.
    // Falso: parar, ou a linha já passa das da planilha.
    bool juntar(LinhaPesquisa linha) {
        if (linha.numero == 1) {
            cabecalho_ = std::move(linha);
            return true;
        }
        if (linha.numero < proximaDoTrecho_) return true;
        while (proximaDoTrecho_ < linha.numero)
            if (proximaDoTrecho_ > limite() || !colocar(linhaVazia(proximaDoTrecho_))) return false;
        return linha.numero <= limite() && colocar(std::move(linha));
    }

    bool colocar(LinhaPesquisa linha) {
        if (!trecho_) {
            trecho_ = std::make_shared<std::vector<LinhaPesquisa>>();
            trecho_->reserve(kLinhasPorTrecho);
            primeiraDoTrecho_ = linha.numero;
        }
        trecho_->push_back(std::move(linha));
        ++proximaDoTrecho_;
        return static_cast<int>(trecho_->size()) < kLinhasPorTrecho || entregarTrecho();
    }

    // O fim da leitura: as linhas vazias até a última da planilha, e o trecho incompleto.
    void terminarTrechos() {
        {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [&] { return parar_ || fim_ || falhaLeitura_; });
            if (parar_ || falhaLeitura_) return;
        }
        while (proximaDoTrecho_ <= linhas_)
            if (!colocar(linhaVazia(proximaDoTrecho_))) return;
        if (trecho_) entregarTrecho();
    }

    // O trecho espera as marcas das suas linhas (as críticas até a última delas) e vai aos
    // trabalhadores. Falso: parar.
    bool entregarTrecho() {
        std::shared_ptr<std::vector<LinhaPesquisa>> trecho = std::move(trecho_);
        const int ultima = primeiraDoTrecho_ + kLinhasPorTrecho - 1;
        {
            std::unique_lock trava(mutex_);
            esperada_ = ultima;
            mudou_.wait(trava, [&] { return parar_ || fim_ || validadas_ >= ultima; });
            esperada_ = 0;
            if (parar_) return false;
            if (fim_)
                while (!trecho->empty() && trecho->back().numero > linhas_) trecho->pop_back();
            // As marcas das linhas do trecho (as de linhas que não foram copiadas ficam só na "Críticas").
            std::size_t k = 0;
            while (!marcas_.empty() && marcas_.front().first <= ultima) {
                const auto [linha, coluna] = marcas_.front();
                marcas_.pop_front();
                while (k < trecho->size() && (*trecho)[k].numero < linha) ++k;
                if (k < trecho->size() && (*trecho)[k].numero == linha) (*trecho)[k].marcadas.push_back(coluna);
            }
        }
        if (!trecho->empty())
            trechos_.entregar([this, trecho](std::string& xml) {
                for (LinhaPesquisa& linha : *trecho) gravarLinhaPesquisa(xml, linha, letras_, textos_);
            });
        return true;
    }

    PastaTrabalho* origem_;
    std::function<std::unique_ptr<PastaTrabalho>()> abrir_;
    std::unique_ptr<PastaTrabalho> aberta_;  // a origem aberta pela leitura
    const ModoTexto textos_;
    const int colunas_;
    const int trabalhadores_;
    const LetrasColunas letras_;
    ParteTemporaria corpo_;
    TrechosEmOrdem trechos_;
    // Da leitura: o trecho em montagem, da linha primeiraDoTrecho_ em diante.
    std::shared_ptr<std::vector<LinhaPesquisa>> trecho_;
    int primeiraDoTrecho_ = 2;
    int proximaDoTrecho_ = 2;

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::pair<int, int>> marcas_;  // das linhas 2 em diante, ainda não lidas
    std::vector<int> marcasCabecalho_;
    int validadas_ = 1;
    int esperada_ = 0;  // a linha que a leitura espera (0: não espera)
    bool fim_ = false;
    int linhas_ = 0;
    bool parar_ = false;
    bool leituraTerminou_ = false;
    std::exception_ptr falhaLeitura_;
    int linhaFalha_ = 0;  // 0: falha fora das células
    LinhaPesquisa cabecalho_;
    std::thread leitura_;  // por último: começa com o resto pronto
};

std::string folhaResumo(const ConteudoPlanilhaMarcada& c, std::int64_t total) {
    LeiauteFolha f;
    f.nomeUtf8 = "Resumo";
    f.larguras = {{1, 60}, {2, 14}};
    f.ultimaColuna = 2;
    f.congelarTitulo = false;
    f.umaPaginaDeLargura = true;
    std::string linhas;
    LinhasXml folha(linhas);
    const ValidacaoResumida& v = c.validacao;
    const std::string& caminho = v.caminhoUtf8;
    const std::size_t barra = caminho.find_last_of("/\\");
    folha.textoUtf8(1, 1, "Planilha marcada: cópia para revisão das críticas da validação", kEstiloTitulo);
    folha.rotulo(2, "Pasta de trabalho validada")
        .textoUtf8(2, 2, barra == std::string::npos ? caminho : caminho.substr(barra + 1));
    folha.rotulo(3, "Caminho").textoUtf8(3, 2, caminho);
    folha.rotulo(4, "Aeroporto").texto(4, 2, v.aeroporto);
    folha.rotulo(5, "Mês de referência").texto(5, 2, v.mes);
    folha.rotulo(6, "Validada em").texto(6, 2, v.validadaEm);
    folha.rotulo(7, "Linhas da planilha (com a do cabeçalho)").numero(7, 2, v.linhas);
    folha.rotulo(8, "Total de críticas").numero(8, 2, static_cast<double>(total));
    folha.textoUtf8(9, 1,
                    "Esta cópia serve só para rever as críticas: as correções são feitas na pasta de trabalho "
                    "original, que depois é validada de novo.",
                    kEstiloQuebraTexto);
    int r = 9;
    auto tabela = [&](const char* titulo, const char* coluna, const std::vector<ContagemResumo>& contagens) {
        r += 2;
        folha.textoUtf8(r, 1, titulo, kEstiloTitulo);
        ++r;
        folha.textoUtf8(r, 1, coluna, kEstiloTitulo).textoUtf8(r, 2, "Críticas", kEstiloTitulo);
        for (const ContagemResumo& contagem : contagens) {
            ++r;
            if (!contagem.nome.empty()) folha.texto(r, 1, contagem.nome);
            folha.numero(r, 2, static_cast<double>(contagem.quantidade));
        }
    };
    tabela("Críticas por campo", "Campo", c.porCampo);
    tabela("Críticas por tipo de mensagem", "Tipo de mensagem", c.porTipoMensagem);
    folha.fechar();
    f.ultimaLinha = r;
    return inicioFolha(f) + linhas + fimFolha(f, {});
}

}  // namespace

struct MontagemPlanilhaMarcada::Estado {
    OrigemMarcada origem;
    LimitesPesquisa limites;
    RegistroCriticas registro;  // as críticas montadas, para montá-las de novo atrás do cabeçalho
    LoteCriticas cabecalhoTardio;  // as do cabeçalho que vieram depois das outras
    std::optional<PesquisaEmCurso> pesquisa;
    std::optional<CriticasENotas> criticas;
    bool alimentada = false;   // recebeu críticas ou o andamento antes de gravar()
    bool houveOutras = false;  // críticas de linhas depois do cabeçalho
};

MontagemPlanilhaMarcada::MontagemPlanilhaMarcada(const OrigemMarcada& origem) : e_(std::make_unique<Estado>()) {
    if (!origem.pasta && !origem.abrir)
        throw Erro("Não foi possível montar a planilha marcada: falta a pasta de trabalho de origem.");
    e_->origem = origem;
    e_->limites.linhas = origem.linhasConhecidas >= 0 ? origem.linhasConhecidas : kMaiorLinha;
    e_->limites.colunas = origem.colunas;
    e_->limites.linhaEmFoco = origem.linhaEmFoco;
    e_->limites.colunaEmFoco = origem.colunaEmFoco;
    e_->pesquisa.emplace(origem.pasta, origem.abrir, origem.textos, origem.colunas, std::max(1, origem.trabalhadores));
    e_->criticas.emplace(e_->limites, &e_->registro);
}

MontagemPlanilhaMarcada::~MontagemPlanilhaMarcada() = default;

void MontagemPlanilhaMarcada::critica(const MarcaCritica& critica) {
    e_->alimentada = true;
    e_->pesquisa->marcar(critica.linha, critica.coluna);
    // A "Críticas" começa pelo cabeçalho: as dele que chegam depois das outras ficam à parte, e
    // a conclusão monta as partes das críticas de novo, com elas na frente.
    if (critica.linha == 1 && e_->houveOutras) return e_->cabecalhoTardio.acrescentar(critica);
    if (critica.linha != 1) e_->houveOutras = true;
    e_->criticas->acrescentar(critica);
}

void MontagemPlanilhaMarcada::validadasAte(int linha) {
    e_->alimentada = true;
    e_->pesquisa->validadasAte(linha);
}

void MontagemPlanilhaMarcada::gravar(const ConteudoPlanilhaMarcada& c, const std::filesystem::path& destino) {
    Estado& e = *e_;
    // Pelo descritor do temporário, nunca pelo nome: trocar o nome por uma ligação simbólica no
    // meio da gravação não leva os bytes a outro arquivo.
    GravacaoAtomica gravacao(destino, GravacaoAtomica::Opcoes{true});
    MarcaCritica m;
    // Nada veio antes: as críticas guardadas, na ordem do arquivo, dão tudo agora.
    if (!e.alimentada)
        while (c.proximaCritica && c.proximaCritica(m)) critica(m);
    e.pesquisa->concluir(c.linhas);
    e.criticas->concluir();
    if (!e.cabecalhoTardio.empty()) {
        e.criticas.reset();
        e.criticas.emplace(e.limites);
        for (std::size_t i = 0; i < e.cabecalhoTardio.size(); ++i) e.criticas->acrescentar(e.cabecalhoTardio[i]);
        e.registro.reler([&](const MarcaCritica& outra) { e.criticas->acrescentar(outra); });
        e.criticas->concluir();
    }

    EscritaZip zip([&gravacao](std::string_view bytes) { gravacao.escrever(bytes); });
    LeiauteFolha pesquisa;
    pesquisa.nomeUtf8 = kNomePesquisa;
    pesquisa.ultimaLinha = c.linhas;
    pesquisa.ultimaColuna = e.origem.colunas;
    pesquisa.filtro = true;
    pesquisa.linhaEmFoco = e.origem.linhaEmFoco;
    pesquisa.colunaEmFoco = e.origem.colunaEmFoco;
    pesquisa.notas = e.criticas->temNotas();
    e.pesquisa->corpo().acrescentarA(zip, e.pesquisa->cabeca(pesquisa), fimFolha(pesquisa, {}));
    e.criticas->acrescentarPartesA(zip);

    std::vector<LeiauteFolha> folhas = {pesquisa};
    folhas.insert(folhas.end(), e.criticas->folhasCriticas().begin(), e.criticas->folhasCriticas().end());
    zip.gravarParte(parteFolha(static_cast<int>(folhas.size()) + 1), folhaResumo(c, e.criticas->total()));
    LeiauteFolha resumoFolha;
    resumoFolha.nomeUtf8 = "Resumo";
    resumoFolha.congelarTitulo = false;
    folhas.push_back(resumoFolha);
    for (const auto& [nome, conteudo] : partesFixas(folhas)) zip.gravarParte(nome, conteudo);
    zip.concluir();
    gravacao.concluir();
}

int trabalhadoresDaMaquina() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n == 0 ? 1u : n, 1u, 4u));
}

void gravarPlanilhaMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& destino) {
    if (!conteudo.origem)
        throw Erro("Não foi possível gravar a planilha marcada \"" + sistema::caminhoParaMensagem(destino) +
                   "\": falta a pasta de trabalho de origem.");
    OrigemMarcada origem;
    origem.pasta = conteudo.origem;
    origem.textos = conteudo.textosOrigem;
    origem.colunas = conteudo.colunas;
    origem.linhasConhecidas = conteudo.linhas;
    origem.trabalhadores = conteudo.trabalhadores > 0 ? conteudo.trabalhadores : trabalhadoresDaMaquina();
    origem.linhaEmFoco = conteudo.linhaEmFoco;
    origem.colunaEmFoco = conteudo.colunaEmFoco;
    MontagemPlanilhaMarcada montagem(origem);
    montagem.gravar(conteudo, destino);
}

}  // namespace orbe::planilha
