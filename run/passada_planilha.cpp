#include "run/passada_planilha.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "base/erro.h"
#include "base/sistema.h"
#include "run/contagem_linhas.h"
#include "run/equipe_nucleos.h"
#include "run/validacao_linhas.h"
#include "sheet/fatias_linhas.h"

namespace orbe {

namespace {

// Fatias em curso por núcleo: a memória é de umas poucas fatias, qualquer que seja a planilha.
constexpr std::size_t kFatiasPorNucleo = 2;

using NaContagem = BlocoLinhas::NaContagem;

}  // namespace

class PassadaPlanilha::Estado {
public:
    Estado(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, const TboHVLConcessionaria& regras,
           VerificacaoPlanilha& verificacao, int nucleos, std::filesystem::path copiaCsv, sistema::Sonda* sonda)
        : pasta_(pasta),
          janela_(janela),
          regras_(regras),
          verificacao_(verificacao),
          destinoCopia_(std::move(copiaCsv)),
          sonda_(sonda),
          validacoes_(static_cast<std::size_t>(nucleos < 1 ? 1 : nucleos)) {
        equipe_.emplace(nucleos, [this](BlocoLinhas& bloco, int nucleo) { trabalhar(bloco, nucleo); });
        limite_ = kFatiasPorNucleo * static_cast<std::size_t>(equipe_->nucleos());
    }

    int executar() {
        contagem_.emplace(janela_);
        validando_ = verificacao_.validando();
        // As colunas do leiaute e as da contagem; a cópia CSV pede as linhas inteiras.
        leitor_ = pasta_.lerFatias(std::max(verificacao_.leiaute().quantidadeColunas, kColunasDaContagem));
        if (!destinoCopia_.empty() && leitor_->linhasCompletas()) {
            try {
                copia_ = std::make_unique<planilha::CopiaCsvFatias>(destinoCopia_, sonda_);
            } catch (const Erro&) {
                // a gravação das cópias tenta de novo e mostra o motivo, se ainda valer
            }
        }
        copiaAtiva_ = copia_ != nullptr;
        // A primeira conferência antes de qualquer fatia: daí em diante os núcleos consultam.
        if (validando_) regras_.novoBloco();
        while (fase_ != Fase::Parada) {
            encher();
            if (equipe_->emCurso() == 0) {
                fimDasLinhas();
                break;
            }
            receber(equipe_->receber(true));
        }
        // As fatias já lidas vão para a cópia; as próximas, só se ela for pedida.
        while (equipe_->emCurso() > 0) receberParaCopia(equipe_->receber(true));
        soCopia_ = true;
        return contagem_->linha();
    }

    bool concluirCopiaCsv(const std::filesystem::path& destino) {
        if (!copia_ || destino != copia_->destino()) return false;
        for (;;) {
            encher();
            if (equipe_->emCurso() == 0) break;
            receberParaCopia(equipe_->receber(true));
            if (!copia_) return false;
        }
        std::unique_ptr<planilha::CopiaCsvFatias> copia = std::move(copia_);
        copia->concluir();
        return true;
    }

    void encerrar() {
        equipe_.reset();
        copia_.reset();
        leitor_.reset();
    }

private:
    enum class Fase {
        Contando,  // a próxima linha da planilha decide se a contagem anda
        Espiando,  // parou numa linha ausente: falta só ler a linha depois da seguinte
        Parada
    };

    // ----- Nos núcleos -----

    // Cada linha passa uma vez pelas três coisas (contagem, textos do leiaute, cópia), enquanto
    // as células dela ainda estão no cache.
    void trabalhar(BlocoLinhas& bloco, int nucleo) {
        planilha::FatiaLinhas& fatia = *bloco.fatia;
        leitor_->decodificar(fatia);
        if (fatia.irregular()) return;  // o leitor a recusa, e relê as linhas dela em ordem
        const bool contando = !soCopia_;
        const bool copiando = copiaAtiva_.load(std::memory_order_relaxed);
        const int n = fatia.quantidade();
        const int colunas = verificacao_.leiaute().quantidadeColunas;
        bloco.naContagem.assign(static_cast<std::size_t>(n), NaContagem::ComConteudo);
        bloco.falhasNaContagem.clear();
        bloco.linhasCsv.clear();
        bloco.medidasCsv.clear();
        bloco.falhaCsv = nullptr;
        // As linhas de entrevista seguidas do começo da fatia, até a primeira que a contagem não
        // passaria (ausente, vazia ou ilegível): depois dela nenhuma conta. Uma célula ilegível
        // fica para a validação da linha (que lança ao chegar nela), e as linhas depois dela
        // não são validadas.
        int i0 = 0;
        while (i0 < n && fatia.numero(i0) < 2) ++i0;
        bloco.reiniciar(i0 < n ? fatia.numero(i0) : 2, colunas);
        bool lendo = contando && validando_;
        for (int i = 0; i < n; ++i) {
            if (contando) examinar(bloco, i);
            if (lendo && i >= i0) lendo = lerTextos(bloco, i);
            if (copiando && !bloco.falhaCsv) copiarLinha(bloco, i);
        }
        if (contando && validando_) validacao(nucleo).validar(bloco);
    }

    void examinar(BlocoLinhas& bloco, int i) {
        planilha::FatiaLinhas& fatia = *bloco.fatia;
        try {
            if (linhaVaziaNaContagem([&](int c) { return fatia.texto(i, c); }))
                bloco.naContagem[static_cast<std::size_t>(i)] = NaContagem::Vazia;
        } catch (...) {
            bloco.naContagem[static_cast<std::size_t>(i)] = NaContagem::Ilegivel;
            bloco.falhasNaContagem.push_back(std::current_exception());
        }
    }

    // Os textos do leiaute da linha i; falso quando as seguintes não entram mais no bloco.
    bool lerTextos(BlocoLinhas& bloco, int i) {
        planilha::FatiaLinhas& fatia = *bloco.fatia;
        if (fatia.numero(i) != bloco.ultima() + 1 || bloco.naContagem[static_cast<std::size_t>(i)] != NaContagem::ComConteudo)
            return false;
        bloco.comecarLinha();
        bool falhou = false;
        const int colunas = verificacao_.leiaute().quantidadeColunas;
        for (int c = 1; c <= colunas; ++c) {
            try {
                bloco.acrescentarTexto(fatia.texto(i, c));
            } catch (...) {
                bloco.falhaNaLeitura(std::current_exception());
                falhou = true;
            }
        }
        return !falhou;
    }

    void copiarLinha(BlocoLinhas& bloco, int i) {
        planilha::FatiaLinhas& fatia = *bloco.fatia;
        try {
            const int campos = planilha::camposCsv(fatia, i, bloco.linhasCsv);
            bloco.medidasCsv.push_back({fatia.numero(i), static_cast<std::uint32_t>(bloco.linhasCsv.size()), campos});
        } catch (...) {
            bloco.falhaCsv = std::current_exception();
        }
    }

    ValidacaoLinhas& validacao(int nucleo) {
        auto& v = validacoes_[static_cast<std::size_t>(nucleo)];
        if (!v) v = std::make_unique<ValidacaoLinhas>(regras_, verificacao_.leiaute());
        return *v;
    }

    // ----- Na thread que chama -----

    void encher() {
        while (!fimLeitura_ && equipe_->emCurso() < limite_) {
            std::unique_ptr<planilha::FatiaLinhas> fatia = leitor_->proximaFatia();
            if (!fatia) {
                fimLeitura_ = true;
                break;
            }
            auto bloco = std::make_unique<BlocoLinhas>();
            bloco->fatia = std::move(fatia);
            equipe_->entregar(std::move(bloco));
        }
    }

    // O leitor recusou uma fatia: ela e as em curso depois dela não valem, e a leitura
    // recomeça dela.
    bool confirmar(BlocoLinhas& bloco) {
        if (bloco.confirmada) return true;
        if (!leitor_->confirmar(*bloco.fatia)) {
            while (equipe_->emCurso() > 0) devolver(equipe_->receber(true));
            fimLeitura_ = false;
            return false;
        }
        bloco.confirmada = true;
        return true;
    }

    // A fatia volta ao leitor, que reaproveita a memória das células.
    void devolver(std::unique_ptr<BlocoLinhas> bloco) {
        if (bloco) leitor_->devolver(std::move(bloco->fatia));
    }

    void receber(std::unique_ptr<BlocoLinhas> bloco) {
        if (!confirmar(*bloco)) return devolver(std::move(bloco));
        if (validando_ && !bloco->listasConferidas && regras_.listasPrecisamReler()) return validarDeNovo(std::move(bloco));
        contar(*bloco);
        if (bloco->quantidade() > 0 && bloco->ultima() <= contagem_->linha()) {
            verificacao_.receberBloco(*bloco);
            if (copia_ && verificacao_.recebidasComFalha()) desistirDaCopia();  // com crítica não há cópia
        }
        copiar(*bloco);
        devolver(std::move(bloco));
    }

    // Uma lista mudou: as fatias em curso foram validadas com a antiga. Esperadas todas, a
    // lista é relida e elas voltam, na mesma ordem, para ser validadas de novo.
    void validarDeNovo(std::unique_ptr<BlocoLinhas> primeiro) {
        std::deque<std::unique_ptr<BlocoLinhas>> todos;
        todos.push_back(std::move(primeiro));
        while (equipe_->emCurso() > 0) todos.push_back(equipe_->receber(true));
        regras_.novoBloco();
        for (auto& bloco : todos) {
            bloco->listasConferidas = true;
            equipe_->entregar(std::move(bloco));
        }
    }

    void receberParaCopia(std::unique_ptr<BlocoLinhas> bloco) {
        if (confirmar(*bloco)) copiar(*bloco);
        devolver(std::move(bloco));
    }

    // As linhas da fatia, na ordem da planilha, com as chamadas da contagem à janela.
    void contar(const BlocoLinhas& bloco) {
        const planilha::FatiaLinhas& fatia = *bloco.fatia;
        for (int i = 0; i < fatia.quantidade(); ++i) {
            if (fase_ == Fase::Espiando) {
                fase_ = Fase::Parada;  // a linha depois da seguinte existe e veio em ordem
                return;
            }
            contagem_->examinar();
            if (fatia.numero(i) != contagem_->linha() + 1) {
                fase_ = Fase::Espiando;  // ausente, então vazia; como a leitura, confere a seguinte
                continue;
            }
            const auto k = static_cast<std::size_t>(i);
            if (bloco.naContagem[k] == NaContagem::Ilegivel) {
                const auto antes = std::count(bloco.naContagem.begin(), bloco.naContagem.begin() + i, NaContagem::Ilegivel);
                std::rethrow_exception(bloco.falhasNaContagem[static_cast<std::size_t>(antes)]);
            }
            if (bloco.naContagem[k] == NaContagem::Vazia) {
                fase_ = Fase::Parada;
                return;
            }
            contagem_->contar();
        }
        if (fatia.falhaDepois()) {
            if (fase_ == Fase::Contando) contagem_->examinar();
            std::rethrow_exception(fatia.falhaDepois());
        }
    }

    // Acabaram as linhas da planilha sem que a contagem parasse: a linha seguinte é vazia.
    void fimDasLinhas() {
        if (fase_ == Fase::Contando) contagem_->examinar();
        fase_ = Fase::Parada;
    }

    void copiar(const BlocoLinhas& bloco) {
        if (!copia_) return;
        if (bloco.falhaCsv || bloco.fatia->falhaDepois()) return desistirDaCopia();
        try {
            std::uint32_t inicio = 0;
            for (const BlocoLinhas::LinhaCsv& linha : bloco.medidasCsv) {
                copia_->linha(linha.numero, std::string_view(bloco.linhasCsv).substr(inicio, linha.fim - inicio),
                              linha.campos);
                inicio = linha.fim;
            }
        } catch (const Erro&) {
            desistirDaCopia();  // a gravação das cópias lê tudo de novo e diz o erro
        }
    }

    void desistirDaCopia() {
        copia_.reset();
        copiaAtiva_ = false;
    }

    planilha::PastaTrabalho& pasta_;
    JanelaValidacao& janela_;
    const TboHVLConcessionaria& regras_;
    VerificacaoPlanilha& verificacao_;
    std::filesystem::path destinoCopia_;
    sistema::Sonda* sonda_;
    std::optional<ContagemLinhas> contagem_;
    std::unique_ptr<planilha::LeitorFatias> leitor_;
    std::unique_ptr<planilha::CopiaCsvFatias> copia_;
    std::vector<std::unique_ptr<ValidacaoLinhas>> validacoes_;  // um por núcleo, criado por ele
    Fase fase_ = Fase::Contando;
    // Escritos só sem fatia em curso (antes de entregar); os núcleos só leem.
    bool validando_ = false;
    bool soCopia_ = false;
    std::atomic<bool> copiaAtiva_ = false;
    bool fimLeitura_ = false;
    std::size_t limite_ = 0;
    // Por último: as threads param antes de o resto sumir.
    std::optional<EquipeNucleos> equipe_;
};

PassadaPlanilha::PassadaPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela,
                                 const TboHVLConcessionaria& regras, VerificacaoPlanilha& verificacao, int nucleos,
                                 std::filesystem::path copiaCsv, sistema::Sonda* sonda)
    : estado_(std::make_unique<Estado>(pasta, janela, regras, verificacao, nucleos, std::move(copiaCsv), sonda)) {}

PassadaPlanilha::~PassadaPlanilha() = default;

int PassadaPlanilha::executar() { return estado_->executar(); }

bool PassadaPlanilha::concluirCopiaCsv(const std::filesystem::path& destino) {
    return estado_->concluirCopiaCsv(destino);
}

void PassadaPlanilha::encerrar() { estado_->encerrar(); }

int nucleosDoAmbiente() {
    if (const char* valor = std::getenv("ORBE_NUCLEOS")) {
        char* fim = nullptr;
        const long n = std::strtol(valor, &fim, 10);
        if (fim != valor && *fim == '\0' && n >= 1 && n <= 256) return static_cast<int>(n);
    }
    if (sistema::enderecosLimitados()) return 1;
    // Os que o processo pode usar: com mais threads que processadores, a thread que lê e
    // corta as fatias disputa a vez com os núcleos e a passada toda espera por ela.
    if (const int disponiveis = sistema::processadoresDisponiveis(); disponiveis > 0) return disponiveis;
    const unsigned maquina = std::thread::hardware_concurrency();
    return maquina == 0 ? 1 : static_cast<int>(maquina);
}

}  // namespace orbe
