#include "sheet/xls_pasta.h"

#include <freexl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "sheet/csv_escrita.h"
#include "sheet/xls_valores_extras.h"
#include "sheet/zip_leitor.h"

namespace orbe::planilha {

namespace {

struct FecharFreexl {
    void operator()(const void* manipulador) const { freexl_close(manipulador); }
};
using ManipuladorFreexl = std::unique_ptr<const void, FecharFreexl>;

std::string motivoFreexl(int codigo) {
    switch (codigo) {
        case FREEXL_INSUFFICIENT_MEMORY: return "memória insuficiente";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "o cabeçalho do arquivo está corrompido";
        case FREEXL_CFBF_READ_ERROR:
        case FREEXL_CFBF_SEEK_ERROR: return "o arquivo está truncado";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "o arquivo não contém uma pasta de trabalho";
        case FREEXL_UNSUPPORTED_CHARSET: return "a página de código da pasta não é suportada";
        case FREEXL_CRAFTED_FILE: return "o arquivo está corrompido";
        default: return "a estrutura do arquivo está corrompida (código " + std::to_string(codigo) + ")";
    }
}

// A freexl entrega datas como "AAAA-MM-DD", "AAAA-MM-DD hh:mm:ss" ou "hh:mm:ss".
bool serialDeTextoFreexl(const char* texto, int tipo, double& serial) {
    DataHora dh;
    dh.data = Data{1899, 12, 30};
    int lidos = 0;
    if (tipo == FREEXL_CELL_DATE) {
        lidos = std::sscanf(texto, "%d-%d-%d", &dh.data.ano, &dh.data.mes, &dh.data.dia);
        if (lidos != 3) return false;
    } else if (tipo == FREEXL_CELL_DATETIME) {
        lidos = std::sscanf(texto, "%d-%d-%d %d:%d:%d", &dh.data.ano, &dh.data.mes, &dh.data.dia, &dh.hora,
                            &dh.minuto, &dh.segundo);
        if (lidos != 6) return false;
    } else {
        lidos = std::sscanf(texto, "%d:%d:%d", &dh.hora, &dh.minuto, &dh.segundo);
        if (lidos != 3) return false;
        serial = ((dh.hora * 60.0 + dh.minuto) * 60.0 + dh.segundo) / 86400.0;
        return true;
    }
    if (!dataValida(dh.data.ano, dh.data.mes, dh.data.dia)) return false;
    serial = serialDeDataHora(dh);
    return true;
}

class PastaXls final : public PastaTrabalho {
public:
    PastaXls(const std::filesystem::path& caminho, const ArquivoComposto& composto) : caminho_(caminho) {
        const void* bruto = nullptr;
        int resultado = freexl_open(caminho_.c_str(), &bruto);
        manipulador_.reset(bruto);
        if (resultado != FREEXL_OK) throw Erro(mensagemNaoEPastaTrabalho(caminho_, motivoFreexl(resultado)));
        unsigned int senha = 0;
        if (freexl_get_info(bruto, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK && senha == FREEXL_BIFF_OBFUSCATED)
            throw Erro(mensagemNaoEPastaTrabalho(caminho_, "a pasta de trabalho está protegida por senha"));
        unsigned int quantidade = 0;
        if (freexl_get_info(bruto, FREEXL_BIFF_SHEET_COUNT, &quantidade) != FREEXL_OK)
            throw Erro(mensagemNaoEPastaTrabalho(caminho_, "não foi possível ler a lista de planilhas"));
        for (unsigned int i = 0; i < quantidade; ++i) {
            const char* nome = nullptr;
            if (freexl_get_worksheet_name(bruto, static_cast<unsigned short>(i), &nome) != FREEXL_OK || !nome)
                throw Erro(mensagemNaoEPastaTrabalho(caminho_, "não foi possível ler a lista de planilhas"));
            nomes_.push_back(win1252DeUtf8(nome));
        }
        lerExtras(composto);
        if (!nomes_.empty()) selecionar(0);
    }

    int quantidadePlanilhas() const override { return static_cast<int>(nomes_.size()); }

    std::string nomePlanilha(int indice) const override {
        if (indice < 1 || indice > quantidadePlanilhas())
            throw Erro("A pasta de trabalho " + caminho_.string() + " não tem a planilha " + std::to_string(indice) + ".");
        return nomes_[static_cast<std::size_t>(indice - 1)];
    }

    ValorCelula valor(int linha, int coluna) override {
        if (nomes_.empty()) return {};
        selecionar(0);
        return valorDaSelecionada(linha, coluna);
    }

    std::string_view texto(int linha, int coluna) override {
        texto_ = paraTexto(valor(linha, coluna));
        return texto_;
    }

    void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) override {
        nomePlanilha(indicePlanilha);  // confere o índice
        EscritorCsv escritor(destino);
        selecionar(indicePlanilha - 1);
        // Os valores extras podem cair fora das dimensões que a freexl conhece.
        unsigned int ultimaLinha = linhas_;
        unsigned int ultimaColuna = colunas_;
        if (static_cast<std::size_t>(selecionada_) < extras_.size())
            for (const auto& [posicao, v] : extras_[static_cast<std::size_t>(selecionada_)].celulas) {
                ultimaLinha = std::max(ultimaLinha, static_cast<unsigned int>(posicao.first) + 1);
                ultimaColuna = std::max(ultimaColuna, static_cast<unsigned int>(posicao.second) + 1);
            }
        for (unsigned int r = 0; r < ultimaLinha; ++r)
            for (unsigned int c = 0; c < ultimaColuna; ++c) {
                auto v = valorDaSelecionada(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
                if (v.tipo != ValorCelula::Tipo::Vazio)
                    escritor.celula(static_cast<int>(r) + 1, static_cast<int>(c) + 1, paraTexto(v));
            }
        escritor.concluir();
    }

private:
    void lerExtras(const ArquivoComposto& composto) {
        std::string fluxo = composto.contemFluxo("Workbook") ? composto.lerFluxo("Workbook") : std::string{};
        auto todas = lerValoresExtrasBiff(fluxo);
        // A freexl conta as planilhas de dados; gráficos e módulos ficam de fora.
        if (todas.size() != nomes_.size()) std::erase_if(todas, [](const auto& p) { return p.tipo != 0; });
        if (todas.size() == nomes_.size()) extras_ = std::move(todas);
    }

    void selecionar(int indice) {
        if (indice == selecionada_) return;
        int resultado = freexl_select_active_worksheet(manipulador_.get(), static_cast<unsigned short>(indice));
        unsigned short colunas = 0;
        if (resultado == FREEXL_OK) resultado = freexl_worksheet_dimensions(manipulador_.get(), &linhas_, &colunas);
        if (resultado != FREEXL_OK) {
            selecionada_ = -1;
            throw Erro("Não foi possível ler a planilha " + utf8DeWin1252(nomes_[static_cast<std::size_t>(indice)]) +
                       " da pasta de trabalho " + caminho_.string() + ": " + motivoFreexl(resultado) + ".");
        }
        colunas_ = colunas;
        selecionada_ = indice;
    }

    [[noreturn]] void falharCelula(int linha, int coluna, const std::string& motivo) const {
        throw Erro("Não foi possível ler a célula " + referenciaCelula(linha, coluna) + " da planilha " +
                   utf8DeWin1252(nomes_[static_cast<std::size_t>(selecionada_)]) + " da pasta de trabalho " +
                   caminho_.string() + ": " + motivo + ".");
    }

    ValorCelula valorDaSelecionada(int linha, int coluna) {
        ValorCelula v;
        if (linha < 1 || coluna < 1 || linha > kMaiorLinha || coluna > kMaiorColuna)
            falharCelula(linha, coluna, "referência fora da planilha");
        auto r = static_cast<unsigned int>(linha - 1);
        auto c = static_cast<unsigned int>(coluna - 1);
        // Os extras valem mais que a leitura da freexl (que dá lógicos como números).
        if (const ValorCelula* extra = valorExtra(r, c)) return *extra;
        if (r >= linhas_ || c >= colunas_) return v;
        FreeXL_CellValue celula{};
        int resultado = freexl_get_cell_value(manipulador_.get(), r, static_cast<unsigned short>(c), &celula);
        if (resultado != FREEXL_OK) falharCelula(linha, coluna, motivoFreexl(resultado));
        switch (celula.type) {
            case FREEXL_CELL_INT:
                v.tipo = ValorCelula::Tipo::Numero;
                v.numero = celula.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                v.tipo = ValorCelula::Tipo::Numero;
                v.numero = celula.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                v.tipo = ValorCelula::Tipo::Texto;
                v.texto = win1252DeUtf8(celula.value.text_value ? celula.value.text_value : "");
                if (v.texto.empty()) v.tipo = ValorCelula::Tipo::Vazio;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                v.tipo = ValorCelula::Tipo::Data;
                if (!celula.value.text_value || !serialDeTextoFreexl(celula.value.text_value, celula.type, v.numero))
                    falharCelula(linha, coluna, "data inválida");
                break;
            default: break;
        }
        return v;
    }

    const ValorCelula* valorExtra(unsigned int r, unsigned int c) const {
        if (static_cast<std::size_t>(selecionada_) >= extras_.size()) return nullptr;
        const auto& celulas = extras_[static_cast<std::size_t>(selecionada_)].celulas;
        auto achado = celulas.find({static_cast<int>(r), static_cast<int>(c)});
        return achado == celulas.end() ? nullptr : &achado->second;
    }

    std::filesystem::path caminho_;
    ManipuladorFreexl manipulador_;
    std::vector<std::string> nomes_;
    std::vector<ValoresExtrasPlanilha> extras_;
    int selecionada_ = -1;
    unsigned int linhas_ = 0;
    unsigned int colunas_ = 0;
    std::string texto_;
};

}  // namespace

std::unique_ptr<PastaTrabalho> abrirXls(const std::filesystem::path& caminho, const ArquivoComposto& composto) {
    return std::make_unique<PastaXls>(caminho, composto);
}

}  // namespace orbe::planilha
