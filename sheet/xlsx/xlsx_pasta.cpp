#include "xlsx/xlsx_pasta.h"

#include <optional>

#include "base/erro.h"
#include "base/sistema.h"
#include "comum/csv_escrita.h"
#include "comum/pasta_ilegivel.h"
#include "xlsx/xlsx_estilos.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_planilha.h"
#include "xlsx/xlsx_textos_compartilhados.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

class PastaXlsx final : public PastaTrabalho {
public:
    PastaXlsx(const std::filesystem::path& caminho, LimitesZip limites, const FormatoPacote& formato, ModoTexto modo)
        : formato_(formato),
          zip_(caminho, limites),
          estrutura_(formato_.lerEstrutura(zip_)),
          textos_(formato_.lerTextos(zip_, estrutura_.parteTextos, modo)),
          estilos_(formato_.lerEstilos(zip_, estrutura_.parteEstilos)) {
        contexto_.textos = &textos_;
        contexto_.estilos = &estilos_;
        contexto_.data1904 = estrutura_.data1904;
        contexto_.arquivoUtf8 = sistema::utf8DoCaminho(caminho);
        contexto_.modo = modo;
    }

    int quantidadePlanilhas() const override { return static_cast<int>(estrutura_.planilhas.size()); }

    std::string nomePlanilha(int indice) const override { return planilha(indice).nome; }
    std::string nomePlanilhaUtf8(int indice) const override { return planilha(indice).nomeUtf8; }

    ValorCelula valor(int linha, int coluna) override {
        return traduzirFalhaZip(zip_.caminho(), [&] {
            CelulaXlsx* c = celula(linha, coluna);
            return c ? valorCelula(*c, textos_) : ValorCelula{};
        });
    }

    std::string_view texto(int linha, int coluna) override {
        return traduzirFalhaZip(zip_.caminho(), [&] {
            CelulaXlsx* c = celula(linha, coluna);
            return c ? textoCelula(*c, textos_) : std::string_view{};
        });
    }

    void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) override {
        traduzirFalhaZip(zip_.caminho(), [&] { copiarParaCsv(indicePlanilha, destino); });
    }

    std::unique_ptr<LeitorFatias> lerFatias(int) override {
        if (estrutura_.planilhas.empty())
            return fatiasSequenciais(nullptr, &textos_, 0, 0, zip_.caminho());
        const PlanilhaXlsx& p = estrutura_.planilhas.front();
        if (formato_.abrirFatias) return formato_.abrirFatias(zip_, p, contexto_);
        return fatiasSequenciais([this, &p] { return formato_.abrirPlanilha(zip_, p, contexto_); }, &textos_, 0, 0,
                                 zip_.caminho());
    }

private:
    void copiarParaCsv(int indicePlanilha, const std::filesystem::path& destino) {
        const std::unique_ptr<LeitorLinhas> leitor = formato_.abrirPlanilha(zip_, planilha(indicePlanilha), contexto_);
        EscritorCsv csv(destino, sonda());
        LinhaXlsx linha;
        while (leitor->proximaLinha(linha)) copiarLinha(linha, csv);
        csv.concluir();
    }

    const PlanilhaXlsx& planilha(int indice) const {
        if (indice < 1 || indice > quantidadePlanilhas())
            throw Erro("O arquivo " + contexto_.arquivoUtf8 + " não tem a planilha " + std::to_string(indice) + ".");
        return estrutura_.planilhas[static_cast<std::size_t>(indice - 1)];
    }

    void copiarLinha(LinhaXlsx& linha, EscritorCsv& csv) {
        for (int c = 1; c <= linha.colunas; ++c) {
            std::string_view t = textoCelula(linha.celulas[static_cast<std::size_t>(c - 1)], textos_);
            if (!t.empty()) csv.celula(linha.numero, c, t);
        }
    }

    // A linha 1 (cabeçalho) fica guardada; as demais vêm em frente, aos poucos.
    // Pedir uma linha anterior à atual (fora a 1) recomeça a leitura da planilha.
    LinhaXlsx* linhaPedida(int linha) {
        if (linha == 1 && cabecalhoPronto_) return &cabecalho_;
        if (leitor_ && linha == atual_.numero) return &atual_;
        if (leitor_ && linha < atual_.numero) {
            if (linha >= inicioLacuna_) return nullptr;  // entre duas linhas lidas: vazia
            recomecar();
        }
        if (!leitor_) recomecar();
        while (!fim_ && atual_.numero < linha) {
            int anterior = atual_.numero;
            if (!lerProximaLinha()) {
                fim_ = true;
                break;
            }
            inicioLacuna_ = anterior + 1;
            if (!cabecalhoPronto_) {
                if (atual_.numero == 1) cabecalho_ = atual_;
                cabecalhoPronto_ = true;  // a linha 1 ausente fica vazia
            }
        }
        if (fim_ && !cabecalhoPronto_) cabecalhoPronto_ = true;
        if (!fim_ && atual_.numero > linha) espiarSeguinte();
        if (linha == 1) return &cabecalho_;
        return atual_.numero == linha ? &atual_ : nullptr;
    }

    // A próxima linha em atual_: a já espiada, ou a que o leitor traz.
    bool lerProximaLinha() {
        if (temSeguinte_) {
            std::swap(atual_, seguinte_);
            temSeguinte_ = false;
            return true;
        }
        try {
            return leitor_->proximaLinha(atual_);
        } catch (...) {
            pararLeitura();
            throw;
        }
    }

    // A linha pedida cai numa lacuna: a seguinte do arquivo é lida já, para que uma linha
    // fora de ordem (3, 2, 1) seja recusada aqui, e não tomada por uma planilha que acaba.
    void espiarSeguinte() {
        if (temSeguinte_) return;
        try {
            temSeguinte_ = leitor_->proximaLinha(seguinte_);
        } catch (...) {
            pararLeitura();
            throw;
        }
    }

    // A leitura parou no meio da parte: o próximo pedido recomeça do início.
    void pararLeitura() {
        leitor_.reset();
        atual_.limpar();
        temSeguinte_ = false;
    }

    void recomecar() {
        const PlanilhaXlsx& p = estrutura_.planilhas.front();
        leitor_.reset();
        temSeguinte_ = false;
        leitor_ = formato_.abrirPlanilha(zip_, p, contexto_);
        atual_.limpar();
        fim_ = false;
        inicioLacuna_ = 1;
    }

    CelulaXlsx* celula(int linha, int coluna) {
        if (linha < 1 || coluna < 1 || linha > kMaximoLinhasPasta || coluna > kMaximoColunasPasta) return nullptr;
        LinhaXlsx* l = linhaPedida(linha);
        if (!l) return nullptr;
        return l->celula(coluna);
    }

    static constexpr int kMaximoLinhasPasta = 1048576;
    static constexpr int kMaximoColunasPasta = 16384;

    const FormatoPacote formato_;
    ArquivoZip zip_;
    EstruturaXlsx estrutura_;
    TextosCompartilhados textos_;
    EstilosXlsx estilos_;
    ContextoXlsx contexto_;
    std::unique_ptr<LeitorLinhas> leitor_;
    LinhaXlsx cabecalho_;
    LinhaXlsx atual_;
    LinhaXlsx seguinte_;        // a linha depois de atual_, já lida quando temSeguinte_
    bool temSeguinte_ = false;
    bool cabecalhoPronto_ = false;
    bool fim_ = false;
    int inicioLacuna_ = 1;
};

}  // namespace

std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho, ModoTexto modo) {
    return abrirXlsx(caminho, LimitesZip{}, modo);
}

std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho, const LimitesZip& limites,
                                         ModoTexto modo) {
    static constexpr FormatoPacote kXml{
        lerEstruturaXlsx,
        [](ArquivoZip& zip, const std::string& parte, ModoTexto textos) { return TextosCompartilhados(zip, parte, textos); },
        [](ArquivoZip& zip, const std::string& parte) { return EstilosXlsx(zip, parte); },
        [](ArquivoZip& zip, const PlanilhaXlsx& p, const ContextoXlsx& contexto) -> std::unique_ptr<LeitorLinhas> {
            return std::make_unique<LeitorPlanilhaXlsx>(zip, p.parte, p.nomeUtf8, contexto);
        },
        [](ArquivoZip& zip, const PlanilhaXlsx& p, const ContextoXlsx& contexto) {
            return fatiasXlsx(zip, p.parte, p.nomeUtf8, contexto);
        }};
    return abrirPacotePlanilhas(caminho, limites, kXml, modo);
}

std::unique_ptr<PastaTrabalho> abrirPacotePlanilhas(const std::filesystem::path& caminho, const LimitesZip& limites,
                                                    const FormatoPacote& formato, ModoTexto modo) {
    return traduzirFalhaZip(caminho, [&]() -> std::unique_ptr<PastaTrabalho> {
        return std::make_unique<PastaXlsx>(caminho, limites, formato, modo);
    });
}

}  // namespace orbe::planilha
