#include "run/passada_planilha.h"

#include <cstdlib>
#include <deque>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "base/sistema.h"
#include "run/contagem_linhas.h"
#include "run/equipe_nucleos.h"
#include "run/validacao_linhas.h"

namespace orbe {

namespace {

// Blocos em curso por núcleo: a memória é de uns poucos blocos, qualquer que seja a planilha.
constexpr std::size_t kBlocosPorNucleo = 3;

class Passada {
public:
    Passada(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, const TboHVLConcessionaria& regras,
            VerificacaoPlanilha& verificacao, int nucleos)
        : pasta_(pasta),
          regras_(regras),
          verificacao_(verificacao),
          contagem_(pasta, janela),
          validacoes_(static_cast<std::size_t>(nucleos < 1 ? 1 : nucleos)),
          equipe_(nucleos, [this](BlocoLinhas& bloco, int nucleo) { validacao(nucleo).validar(bloco); }),
          limite_(kBlocosPorNucleo * static_cast<std::size_t>(equipe_.nucleos())) {}

    int executar() {
        lendo_ = verificacao_.validando();
        while (contagem_.proxima()) {
            if (contagem_.linha() >= 2 && lendo_) lerLinha(contagem_.linha());
            contagem_.concluirLinha();
            receberProntos(false);
        }
        if (bloco_) entregarBloco();
        while (equipe_.emCurso() > 0) receberProntos(true);
        return contagem_.linha();
    }

private:
    ValidacaoLinhas& validacao(int nucleo) {
        auto& v = validacoes_[static_cast<std::size_t>(nucleo)];
        if (!v) v = std::make_unique<ValidacaoLinhas>(regras_, verificacao_.leiaute());
        return *v;
    }

    // Os textos das colunas do leiaute; uma célula ilegível fica para a validação da linha
    // (que lança ao chegar nela), e as linhas depois dela não são validadas.
    void lerLinha(int linha) {
        if (!bloco_) bloco_ = std::make_unique<BlocoLinhas>(linha, verificacao_.leiaute().quantidadeColunas);
        bloco_->comecarLinha();
        const int colunas = verificacao_.leiaute().quantidadeColunas;
        for (int c = 1; c <= colunas; ++c) {
            try {
                bloco_->acrescentarTexto(pasta_.texto(linha, c));
            } catch (...) {
                bloco_->falhaNaLeitura(std::current_exception());
                lendo_ = false;
            }
        }
        if (bloco_->cheio() || !lendo_) entregarBloco();
    }

    // As listas são conferidas antes de cada bloco; relê-las espera os blocos em curso.
    void entregarBloco() {
        if (regras_.listasPrecisamReler())
            while (equipe_.emCurso() > 0) receberProntos(true);
        regras_.novoBloco();
        equipe_.entregar(std::move(bloco_));
        while (equipe_.emCurso() >= limite_) receberProntos(true);
    }

    void receberProntos(bool esperar) {
        while (std::unique_ptr<BlocoLinhas> pronto = equipe_.receber(esperar)) {
            verificacao_.receberBloco(*pronto);
            if (!verificacao_.validando()) lendo_ = false;
            if (!copiaDesfeita_ && verificacao_.recebidasComFalha()) {
                pasta_.desistirCopiaCsv();  // com crítica não há cópia: não vale gravá-la
                copiaDesfeita_ = true;
            }
            esperar = false;
        }
    }

    planilha::PastaTrabalho& pasta_;
    const TboHVLConcessionaria& regras_;
    VerificacaoPlanilha& verificacao_;
    ContagemLinhas contagem_;
    std::vector<std::unique_ptr<ValidacaoLinhas>> validacoes_;  // um por núcleo, criado por ele
    std::unique_ptr<BlocoLinhas> bloco_;                       // em leitura
    bool lendo_ = true;
    bool copiaDesfeita_ = false;
    // Por último: as threads param antes de o resto sumir.
    EquipeNucleos equipe_;
    std::size_t limite_;
};

}  // namespace

int passadaPlanilha(planilha::PastaTrabalho& pasta, JanelaValidacao& janela, const TboHVLConcessionaria& regras,
                    VerificacaoPlanilha& verificacao, int nucleos) {
    Passada passada(pasta, janela, regras, verificacao, nucleos);
    return passada.executar();
}

int nucleosDoAmbiente() {
    if (const char* valor = std::getenv("ORBE_NUCLEOS")) {
        char* fim = nullptr;
        const long n = std::strtol(valor, &fim, 10);
        if (fim != valor && *fim == '\0' && n >= 1 && n <= 256) return static_cast<int>(n);
    }
    if (sistema::enderecosLimitados()) return 1;
    const unsigned maquina = std::thread::hardware_concurrency();
    return maquina == 0 ? 1 : static_cast<int>(maquina);
}

}  // namespace orbe
