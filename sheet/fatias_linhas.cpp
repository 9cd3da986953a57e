#include "sheet/fatias_linhas.h"

#include <utility>

#include "comum/csv_escrita.h"
#include "xlsx/xlsx_planilha.h"
#include "xlsx/xlsx_textos_compartilhados.h"

namespace orbe::planilha {

FatiaLinhas::FatiaLinhas() = default;
FatiaLinhas::~FatiaLinhas() = default;

int FatiaLinhas::quantidade() const { return static_cast<int>(lidas_.empty() ? usadas_ : lidas_.size()); }

int FatiaLinhas::numero(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return lidas_.empty() ? linhas_[k].numero : lidas_[k].numero;
}

int FatiaLinhas::colunas(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return lidas_.empty() ? linhas_[k].colunas : static_cast<int>(lidas_[k].celulas.size());
}

LinhaXlsx& FatiaLinhas::proximaLinhaXlsx() {
    if (usadas_ == linhas_.size()) linhas_.emplace_back();
    return linhas_[usadas_];
}

void FatiaLinhas::reaproveitar() {
    ordem_ = 0;
    decodificada_ = irregular_ = ateOFimDaParte_ = false;
    falhaDepois_ = nullptr;
    xml_.clear();
    usadas_ = 0;
    textos_ = nullptr;
    lidas_.clear();
}

std::string_view FatiaLinhas::texto(int i, int coluna) {
    const auto k = static_cast<std::size_t>(i);
    if (lidas_.empty()) {
        CelulaXlsx* celula = linhas_[k].celula(coluna);
        if (!celula) return {};
        // Sem tabela (nenhuma célula a usa): a de uma pasta sem textos compartilhados.
        static const TextosCompartilhados semTabela;
        return textoCelula(*celula, textos_ ? *textos_ : semTabela);
    }
    const auto& celulas = lidas_[k].celulas;
    if (coluna < 1 || coluna > static_cast<int>(celulas.size())) return {};
    const CelulaLida& c = celulas[static_cast<std::size_t>(coluna - 1)];
    if (c.erro) std::rethrow_exception(c.erro);
    return c.texto;
}

ValorCelula FatiaLinhas::valor(int i, int coluna) const {
    const auto k = static_cast<std::size_t>(i);
    if (lidas_.empty()) {
        const LinhaXlsx& linha = linhas_[k];
        if (coluna < 1 || coluna > linha.colunas) return {};
        static const TextosCompartilhados semTabela;
        return valorCelula(linha.celulas[static_cast<std::size_t>(coluna - 1)], textos_ ? *textos_ : semTabela);
    }
    const auto& celulas = lidas_[k].celulas;
    if (coluna < 1 || coluna > static_cast<int>(celulas.size())) return {};
    const CelulaLida& c = celulas[static_cast<std::size_t>(coluna - 1)];
    if (c.erro) std::rethrow_exception(c.erro);
    return c.valor;
}

void FatiaLinhas::comecarLinha(int numero) { lidas_.push_back({numero, {}}); }

void FatiaLinhas::acrescentarCelula(ValorCelula valor, std::string texto) {
    lidas_.back().celulas.push_back({std::move(valor), std::move(texto), nullptr});
}

void FatiaLinhas::acrescentarCelulaIlegivel(std::exception_ptr erro) {
    lidas_.back().celulas.push_back({{}, {}, std::move(erro)});
}

int camposCsv(FatiaLinhas& fatia, int i, std::string& campos) {
    int quantos = 0;
    const int colunas = fatia.colunas(i);
    for (int c = 1; c <= colunas; ++c) {
        const std::string_view t = fatia.texto(i, c);
        if (t.empty()) continue;
        // Colunas vazias entre a última com valor e esta viram campos vazios.
        for (int k = quantos + 1; k < c; ++k) campos += ',';
        if (quantos > 0) campos += ',';
        acrescentarCampoCsv(campos, t);
        quantos = c;
    }
    return quantos;
}

CopiaCsvFatias::CopiaCsvFatias(const std::filesystem::path& destino, sistema::Sonda* sonda)
    : destino_(destino), escritor_(std::make_unique<EscritorCsv>(destino, sonda)) {}

CopiaCsvFatias::~CopiaCsvFatias() = default;

void CopiaCsvFatias::linha(int numero, std::string_view campos, int quantosCampos) {
    escritor_->linhaPronta(numero, campos, quantosCampos);
}

void CopiaCsvFatias::concluir() { escritor_->concluir(); }

namespace {

constexpr int kLinhasPorFatia = 256;

class FatiasPorCelula final : public LeitorFatias {
public:
    FatiasPorCelula(PastaTrabalho& pasta, int colunas) : pasta_(pasta), colunas_(colunas < 1 ? 1 : colunas) {}

    std::unique_ptr<FatiaLinhas> proximaFatia() override {
        if (proxima_ > kMaiorLinha) return nullptr;
        auto fatia = std::make_unique<FatiaLinhas>();
        fatia->definirOrdem(ordem_++);
        fatia->marcarDecodificada();
        for (int n = 0; n < kLinhasPorFatia && proxima_ <= kMaiorLinha; ++n, ++proxima_) {
            fatia->comecarLinha(proxima_);
            for (int c = 1; c <= colunas_; ++c) lerCelula(*fatia, proxima_, c);
        }
        return fatia;
    }

    void decodificar(FatiaLinhas&) const override {}
    bool confirmar(FatiaLinhas&) override { return true; }
    bool linhasCompletas() const override { return false; }

private:
    void lerCelula(FatiaLinhas& fatia, int linha, int coluna) {
        try {
            std::string texto(pasta_.texto(linha, coluna));
            fatia.acrescentarCelula(pasta_.valor(linha, coluna), std::move(texto));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            fatia.acrescentarCelulaIlegivel(std::current_exception());
        }
    }

    PastaTrabalho& pasta_;
    int colunas_;
    int proxima_ = 1;
    std::uint64_t ordem_ = 0;
};

}  // namespace

std::unique_ptr<LeitorFatias> fatiasPorCelula(PastaTrabalho& pasta, int colunas) {
    return std::make_unique<FatiasPorCelula>(pasta, colunas);
}

std::unique_ptr<LeitorFatias> PastaTrabalho::lerFatias(int colunas) { return fatiasPorCelula(*this, colunas); }

}  // namespace orbe::planilha
