#include "sheet/planilha_marcada.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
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

// Uma crítica copiada, para passar a outro trabalhador (a vista de MarcaCritica não dura).
struct CriticaCopiada {
    int linha = 0;
    int coluna = 0;
    std::string campo, valor, critica;
};

// As folhas "Críticas" e as notas da "Pesquisa" saem só das críticas: montadas por um
// trabalhador enquanto quem lê a pasta de novo monta a "Pesquisa". As críticas chegam em
// lotes, por uma fila curta (a memória não cresce com elas).
class CriticasENotas {
public:
    explicit CriticasENotas(const ConteudoPlanilhaMarcada& conteudo)
        : c_(conteudo), letras_(conteudo.colunas), trabalhador_([this] { trabalhar(); }) {}
    ~CriticasENotas() {
        {
            std::lock_guard trava(mutex_);
            fim_ = true;
            parar_ = true;
        }
        mudou_.notify_all();
        if (trabalhador_.joinable()) trabalhador_.join();
    }
    CriticasENotas(const CriticasENotas&) = delete;
    CriticasENotas& operator=(const CriticasENotas&) = delete;

    void acrescentar(const MarcaCritica& m) {
        CriticaCopiada& c = lote_.emplace_back();
        c.linha = m.linha;
        c.coluna = m.coluna;
        c.campo = m.campo;
        c.valor = m.valor;
        c.critica = m.critica;
        if (lote_.size() >= kLote) entregar();
    }

    // Espera o trabalhador terminar; relança a falha dele.
    void concluir() {
        entregar();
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
        if (notas_) {
            notas_->acrescentarA(zip);
            desenho_->acrescentarA(zip);
        }
        for (auto& parte : criticasFechadas_) parte->acrescentarA(zip);
        criticasFechadas_.clear();
    }
    bool temNotas() const { return quantidadeNotas_ > 0; }
    const std::vector<LeiauteFolha>& folhasCriticas() const { return folhasCriticas_; }
    std::int64_t total() const { return totalCriticas_; }

private:
    static constexpr std::size_t kLote = 2048;
    static constexpr std::size_t kLotesNaFila = 4;

    void entregar() {
        if (lote_.empty()) return;
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return fila_.size() < kLotesNaFila || falha_; });
        if (falha_) std::rethrow_exception(falha_);
        fila_.push_back(std::move(lote_));
        lote_ = {};
        lote_.reserve(kLote);
        mudou_.notify_all();
    }

    void trabalhar() {
        try {
            bool parado = false;
            for (;;) {
                std::vector<CriticaCopiada> lote;
                {
                    std::unique_lock trava(mutex_);
                    mudou_.wait(trava, [&] { return !fila_.empty() || fim_; });
                    parado = parar_;
                    if (parado || fila_.empty()) break;
                    lote = std::move(fila_.front());
                    fila_.pop_front();
                    mudou_.notify_all();
                }
                for (const CriticaCopiada& c : lote) processar(c);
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

    void processar(const CriticaCopiada& c) {
        if (c.linha != linhaNotas_) gravarNotasDaLinha();
        linhaNotas_ = c.linha;
        // Críticas fora das linhas e colunas copiadas ficam só na "Críticas".
        if (c.linha >= 1 && c.linha <= c_.linhas && c.coluna >= 1 && c.coluna <= c_.colunas)
            notasDaLinha_.push_back({c.coluna, c.critica});
        gravarCritica(c);
    }

    void terminar() {
        gravarNotasDaLinha();
        if (!criticas_) abrirFolhaCriticas();  // sem críticas, a "Críticas" só com o título
        fecharFolhaCriticas();
        if (notas_) {
            notas_->compressao().escrever(fimNotas());
            desenho_->compressao().escrever(fimDesenhoNotas());
            notas_->concluir();
            desenho_->concluir();
        }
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
        if (!notas_) {
            notas_ = std::make_unique<ParteTemporaria>(kParteNotas);
            desenho_ = std::make_unique<ParteTemporaria>(kParteDesenhoNotas);
            notas_->compressao().escrever(inicioNotas());
            desenho_->compressao().escrever(inicioDesenhoNotas(c_.quantidadeCriticas));
        }
        CompressaoParte& n = notas_->compressao();
        acrescentarNota(n.texto(), letras_.letras(coluna), linha, texto);
        n.entregarSeCheio();
        CompressaoParte& d = desenho_->compressao();
        acrescentarFormaNota(d.texto(), quantidadeNotas_, linha, coluna, texto,
                             linha == c_.linhaEmFoco && coluna == c_.colunaEmFoco);
        d.entregarSeCheio();
        ++quantidadeNotas_;
    }

    void abrirFolhaCriticas() {
        const int indice = static_cast<int>(folhasCriticas_.size()) + 1;
        folhasCriticas_.push_back(leiauteCriticas(indice));
        criticas_ = std::make_unique<ParteTemporaria>(parteFolha(indice + 1));
        std::string& s = criticas_->compressao().texto();
        s += inicioFolha(folhasCriticas_.back());
        s += "<row r=\"1\">";
        static constexpr const char* kTitulos[] = {"Linha", "Célula", "Campo", "Valor", "Crítica"};
        static constexpr std::string_view kColunas[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; ++i) celulaTextoUtf8(s, kColunas[i], 1, kEstiloTitulo, kTitulos[i]);
        s += "</row>";
        linhaCriticas_ = 1;
        ligacoes_ = 0;
        hiperligacoes_.clear();
    }

    void fecharFolhaCriticas() {
        LeiauteFolha& f = folhasCriticas_.back();
        f.ultimaLinha = linhaCriticas_;
        criticas_->compressao().escrever(fimFolha(f, hiperligacoes_));
        criticas_->concluir();
        hiperligacoes_.clear();
        hiperligacoes_.shrink_to_fit();
        criticasFechadas_.push_back(std::move(criticas_));
    }

    void gravarCritica(const CriticaCopiada& critica) {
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

    const ConteudoPlanilhaMarcada& c_;
    LetrasColunas letras_;
    std::vector<CriticaCopiada> lote_;

    // Do trabalhador.
    int linhaNotas_ = 0;
    std::vector<NotaCelula> notasDaLinha_;
    std::unique_ptr<ParteTemporaria> notas_, desenho_;
    std::int64_t quantidadeNotas_ = 0;
    std::unique_ptr<ParteTemporaria> criticas_;  // a folha em montagem
    std::vector<std::unique_ptr<ParteTemporaria>> criticasFechadas_;
    std::vector<LeiauteFolha> folhasCriticas_;
    int linhaCriticas_ = 0;  // a última gravada na folha em montagem (1 é o título)
    int ligacoes_ = 0;       // ligações de verdade na folha em montagem
    std::string hiperligacoes_;
    std::int64_t totalCriticas_ = 0;

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::vector<CriticaCopiada>> fila_;
    bool fim_ = false;
    bool parar_ = false;  // destrutor sem concluir(): sai sem terminar as partes
    bool terminou_ = false;
    std::exception_ptr falha_;
    std::thread trabalhador_;  // por último: começa com o resto pronto
};

class GravacaoMarcada {
public:
    GravacaoMarcada(const ConteudoPlanilhaMarcada& conteudo, GravacaoAtomica& destino)
        : c_(conteudo), zip_([&destino](std::string_view bytes) { destino.escrever(bytes); }), letras_(conteudo.colunas) {}

    void gravar();

private:
    void gravarLinhaPesquisa(int linha, std::vector<int>& marcadas);
    void gravarCelula(std::string& s, int linha, int coluna, const ValorCelula& valor, bool marcada);
    std::string resumo(std::int64_t total) const;

    const ConteudoPlanilhaMarcada& c_;
    EscritaZip zip_;
    LetrasColunas letras_;
    CompressaoParte* pesquisa_ = nullptr;
};

void GravacaoMarcada::gravarCelula(std::string& s, int linha, int coluna, const ValorCelula& valor, bool marcada) {
    const std::string_view letras = letras_.letras(coluna);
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
                if (c_.textosOrigem == ModoTexto::Utf8)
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

void GravacaoMarcada::gravarLinhaPesquisa(int linha, std::vector<int>& marcadas) {
    std::sort(marcadas.begin(), marcadas.end());
    std::string& s = pesquisa_->texto();
    s += "<row r=\"";
    acrescentarInteiro(s, linha);
    s += "\">";
    auto marca = marcadas.begin();
    for (int coluna = 1; coluna <= c_.colunas; ++coluna) {
        while (marca != marcadas.end() && *marca < coluna) ++marca;
        const bool marcada = marca != marcadas.end() && *marca == coluna;
        gravarCelula(s, linha, coluna, c_.origem->valor(linha, coluna), marcada);
    }
    s += "</row>";
    pesquisa_->entregarSeCheio();
}

std::string GravacaoMarcada::resumo(std::int64_t total) const {
    LeiauteFolha f;
    f.nomeUtf8 = "Resumo";
    f.larguras = {{1, 60}, {2, 14}};
    f.ultimaColuna = 2;
    f.congelarTitulo = false;
    f.umaPaginaDeLargura = true;
    std::string linhas;
    LinhasXml folha(linhas);
    const ValidacaoResumida& v = c_.validacao;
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
        for (const ContagemResumo& c : contagens) {
            ++r;
            if (!c.nome.empty()) folha.texto(r, 1, c.nome);
            folha.numero(r, 2, static_cast<double>(c.quantidade));
        }
    };
    tabela("Críticas por campo", "Campo", c_.porCampo);
    tabela("Críticas por tipo de mensagem", "Tipo de mensagem", c_.porTipoMensagem);
    folha.fechar();
    f.ultimaLinha = r;
    return inicioFolha(f) + linhas + fimFolha(f, {});
}

void GravacaoMarcada::gravar() {
    LeiauteFolha pesquisa;
    pesquisa.nomeUtf8 = kNomePesquisa;
    pesquisa.ultimaLinha = c_.linhas;
    pesquisa.ultimaColuna = c_.colunas;
    pesquisa.filtro = true;
    pesquisa.linhaEmFoco = c_.linhaEmFoco;
    pesquisa.colunaEmFoco = c_.colunaEmFoco;
    pesquisa_ = &zip_.abrirParte(parteFolha(1));
    pesquisa_->escrever(inicioFolha(pesquisa));

    CriticasENotas criticas(c_);
    MarcaCritica pendente;
    bool haPendente = c_.proximaCritica && c_.proximaCritica(pendente);
    std::vector<int> marcadas;
    for (int linha = 1; linha <= c_.linhas; ++linha) {
        marcadas.clear();
        while (haPendente && pendente.linha <= linha) {
            if (pendente.linha == linha) marcadas.push_back(pendente.coluna);
            criticas.acrescentar(pendente);
            haPendente = c_.proximaCritica(pendente);
        }
        gravarLinhaPesquisa(linha, marcadas);
    }
    for (; haPendente; haPendente = c_.proximaCritica(pendente)) criticas.acrescentar(pendente);
    criticas.concluir();

    pesquisa.notas = criticas.temNotas();
    pesquisa_->escrever(fimFolha(pesquisa, {}));
    zip_.fecharParte();
    pesquisa_ = nullptr;
    criticas.acrescentarPartesA(zip_);

    std::vector<LeiauteFolha> folhas = {pesquisa};
    folhas.insert(folhas.end(), criticas.folhasCriticas().begin(), criticas.folhasCriticas().end());
    zip_.gravarParte(parteFolha(static_cast<int>(folhas.size()) + 1), resumo(criticas.total()));
    LeiauteFolha resumoFolha;
    resumoFolha.nomeUtf8 = "Resumo";
    resumoFolha.congelarTitulo = false;
    folhas.push_back(resumoFolha);
    for (const auto& [nome, conteudo] : partesFixas(folhas)) zip_.gravarParte(nome, conteudo);
    zip_.concluir();
}

}  // namespace

void gravarPlanilhaMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& destino) {
    if (!conteudo.origem)
        throw Erro("Não foi possível gravar a planilha marcada \"" + sistema::caminhoParaMensagem(destino) +
                   "\": falta a pasta de trabalho de origem.");
    // Pelo descritor do temporário, nunca pelo nome: trocar o nome por uma ligação simbólica no
    // meio da gravação não leva os bytes a outro arquivo.
    GravacaoAtomica gravacao(destino, GravacaoAtomica::Opcoes{true});
    GravacaoMarcada(conteudo, gravacao).gravar();
    gravacao.concluir();
}

}  // namespace orbe::planilha
