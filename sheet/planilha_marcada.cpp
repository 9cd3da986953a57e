#include "sheet/planilha_marcada.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/falhas_sistema.h"
#include "base/gravacao_atomica.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "comum/formato_data.h"
#include "comum/motivo_xlsxwriter.h"

namespace orbe::planilha {

namespace {

constexpr lxw_color_t kVermelhoClaro = 0xFFC7CE;
constexpr std::size_t kMaiorTexto = 32767;  // o maior texto de uma célula

[[noreturn]] void falhar(const std::filesystem::path& destino, const std::string& motivo) {
    throw Erro(concatenar({"Não foi possível gravar a planilha marcada \"", sistema::caminhoParaMensagem(destino),
                           "\": ", motivo, "."}));
}

std::string utf8(std::string_view win1252) {
    return utf8DeWin1252(win1252.substr(0, std::min(win1252.size(), kMaiorTexto)));
}

// Numa nota não cabem caracteres de controle (o XML os recusa); a quebra de linha fica.
std::string textoDeNota(std::string_view win1252) {
    std::string texto(win1252.substr(0, std::min(win1252.size(), kMaiorTexto)));
    for (char& c : texto)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = ' ';
    return utf8DeWin1252(texto);
}

enum class FormaData { Data, Hora, DataHora };

// A mesma escolha da conversão em texto: só hora abaixo de um dia; data sem hora quando a
// hora do dia é zero.
FormaData formaDaData(double serial) {
    if (serial >= 0 && serial < 1) return FormaData::Hora;
    const DataHora dh = dataHoraDeSerial(serial);
    if (dh.hora == 0 && dh.minuto == 0 && dh.segundo == 0 && dh.milissegundo == 0) return FormaData::Data;
    return FormaData::DataHora;
}

struct LiberarPasta {
    void operator()(lxw_workbook* pasta) const { lxw_workbook_free(pasta); }
};

// Uma crítica da linha atual da "Pesquisa", com o que sobrevive ao próximo pedido.
struct NotaCelula {
    int coluna;
    std::string critica;
};

class GravacaoMarcada {
public:
    GravacaoMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& arquivo,
                    const std::filesystem::path& destino);

    void gravar();

private:
    lxw_format* formato(bool marcada, std::optional<FormaData> data = std::nullopt) const;
    void conferir(lxw_error resultado, const char* planilha, int linha, int coluna) const;
    void gravarCabecalhos();
    void gravarLinhaPesquisa(int linha, std::vector<NotaCelula>& notas);
    void gravarCelula(int linha, int coluna, const ValorCelula& valor, bool marcada);
    void gravarNota(int linha, int coluna, const std::string& texto);
    void gravarCritica(const MarcaCritica& critica);
    void gravarResumo();
    void fechar();

    const ConteudoPlanilhaMarcada& c_;
    std::filesystem::path destino_;
    std::string pastaTemporarios_;
    std::unique_ptr<lxw_workbook, LiberarPasta> pasta_;
    lxw_worksheet* pesquisa_ = nullptr;
    lxw_worksheet* criticas_ = nullptr;
    lxw_worksheet* resumo_ = nullptr;
    // [marcada][0 texto/número, 1 data, 2 hora, 3 data e hora]
    std::array<std::array<lxw_format*, 4>, 2> formatos_{};
    lxw_format* titulo_ = nullptr;
    lxw_format* ligacao_ = nullptr;
    int linhaCriticas_ = 1;  // próxima linha da "Críticas" (0 é o título)
    int ligacoes_ = 0;
};

GravacaoMarcada::GravacaoMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& arquivo,
                                 const std::filesystem::path& destino)
    : c_(conteudo), destino_(destino) {
    pastaTemporarios_ = destino.parent_path().empty() ? "." : sistema::utf8DoCaminho(destino.parent_path());
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = pastaTemporarios_.data();
    pasta_.reset(workbook_new_opt(sistema::utf8DoCaminho(arquivo).c_str(), &opcoes));
    if (!pasta_) falhar(destino_, "não foi possível criar a pasta de trabalho");
    pesquisa_ = workbook_add_worksheet(pasta_.get(), "Pesquisa");
    criticas_ = workbook_add_worksheet(pasta_.get(), "Críticas");
    resumo_ = workbook_add_worksheet(pasta_.get(), "Resumo");
    if (!pesquisa_ || !criticas_ || !resumo_) falhar(destino_, "não foi possível criar as planilhas");

    static constexpr std::array<const char*, 4> kFormatosNumero = {nullptr, "dd/mm/yyyy", "hh:mm:ss",
                                                                   "dd/mm/yyyy hh:mm:ss"};
    // Sem formato, a célula comum vai sem objeto de formato: um formato vazio é igual ao
    // padrão, e a biblioteca recalcularia o seu índice (um hash) a cada célula.
    for (int m = 0; m < 2; ++m)
        for (std::size_t f = m == 0 ? 1 : 0; f < kFormatosNumero.size(); ++f) {
            lxw_format* formato = workbook_add_format(pasta_.get());
            if (kFormatosNumero[f]) format_set_num_format(formato, kFormatosNumero[f]);
            if (m == 1) format_set_bg_color(formato, kVermelhoClaro);
            formatos_[static_cast<std::size_t>(m)][f] = formato;
        }
    titulo_ = workbook_add_format(pasta_.get());
    format_set_bold(titulo_);
    ligacao_ = workbook_get_default_url_format(pasta_.get());
}

lxw_format* GravacaoMarcada::formato(bool marcada, std::optional<FormaData> data) const {
    std::size_t f = 0;
    if (data) f = *data == FormaData::Data ? 1 : *data == FormaData::Hora ? 2 : 3;
    return formatos_[marcada ? 1 : 0][f];
}

void GravacaoMarcada::conferir(lxw_error resultado, const char* planilha, int linha, int coluna) const {
    if (resultado == LXW_NO_ERROR) return;
    falhar(destino_, concatenar({"planilha ", planilha, ", célula ", referenciaCelula(linha, coluna), ": ",
                                 motivoDaBiblioteca(resultado)}));
}

void GravacaoMarcada::gravarCabecalhos() {
    static constexpr std::array<const char*, 5> kTitulos = {"Linha", "Célula", "Campo", "Valor", "Crítica"};
    for (std::size_t i = 0; i < kTitulos.size(); ++i)
        conferir(worksheet_write_string(criticas_, 0, static_cast<lxw_col_t>(i), kTitulos[i], titulo_), "Críticas", 1,
                 static_cast<int>(i) + 1);
    worksheet_freeze_panes(criticas_, 1, 0);
    worksheet_set_column(criticas_, 0, 1, 9, nullptr);
    worksheet_set_column(criticas_, 2, 2, 22, nullptr);
    worksheet_set_column(criticas_, 3, 3, 28, nullptr);
    worksheet_set_column(criticas_, 4, 4, 80, nullptr);

    if (c_.linhaEmFoco >= 1 && c_.colunaEmFoco >= 1) {
        // A parte de baixo dos títulos congelados começa umas linhas acima da célula em foco.
        const auto linha = static_cast<lxw_row_t>(c_.linhaEmFoco - 1);
        const auto coluna = static_cast<lxw_col_t>(c_.colunaEmFoco - 1);
        worksheet_freeze_panes_opt(pesquisa_, 1, 0, std::max<lxw_row_t>(1, linha > 5 ? linha - 5 : 1), 0, 0);
        worksheet_set_selection(pesquisa_, linha, coluna, linha, coluna);
    } else {
        worksheet_freeze_panes(pesquisa_, 1, 0);
    }
    if (c_.linhas >= 1 && c_.colunas >= 1)
        worksheet_autofilter(pesquisa_, 0, 0, static_cast<lxw_row_t>(c_.linhas - 1),
                             static_cast<lxw_col_t>(c_.colunas - 1));
}

void GravacaoMarcada::gravarCelula(int linha, int coluna, const ValorCelula& valor, bool marcada) {
    const auto r = static_cast<lxw_row_t>(linha - 1);
    const auto k = static_cast<lxw_col_t>(coluna - 1);
    lxw_error resultado = LXW_NO_ERROR;
    switch (valor.tipo) {
        case ValorCelula::Tipo::Numero:
            resultado = worksheet_write_number(pesquisa_, r, k, valor.numero, formato(marcada));
            break;
        case ValorCelula::Tipo::Data:
            resultado = worksheet_write_number(pesquisa_, r, k, serialParaPasta1900(valor.numero),
                                               formato(marcada, formaDaData(valor.numero)));
            break;
        case ValorCelula::Tipo::Logico:
            resultado = worksheet_write_boolean(pesquisa_, r, k, valor.logico ? 1 : 0, formato(marcada));
            break;
        case ValorCelula::Tipo::Texto:
        case ValorCelula::Tipo::Erro:
            // O código de um erro (#N/A) vai como texto: é assim que a validação o leu.
            if (!valor.texto.empty()) {
                resultado = worksheet_write_string(pesquisa_, r, k, utf8(valor.texto).c_str(), formato(marcada));
                break;
            }
            [[fallthrough]];
        case ValorCelula::Tipo::Vazio:
            // Vazia só aparece quando criticada: a pintura precisa da célula.
            if (marcada) resultado = worksheet_write_blank(pesquisa_, r, k, formato(true));
            break;
    }
    conferir(resultado, "Pesquisa", linha, coluna);
}

void GravacaoMarcada::gravarNota(int linha, int coluna, const std::string& texto) {
    lxw_comment_options opcoes{};
    // Largura para uma crítica típica numa linha só; altura pelo tamanho do texto.
    opcoes.width = 360;
    const auto linhasTexto = static_cast<int>(std::count(texto.begin(), texto.end(), '\n') + texto.size() / 55 + 1);
    opcoes.height = static_cast<std::uint16_t>(std::min(400, 10 + 15 * linhasTexto));
    if (linha == c_.linhaEmFoco && coluna == c_.colunaEmFoco) opcoes.visible = LXW_COMMENT_DISPLAY_VISIBLE;
    conferir(worksheet_write_comment_opt(pesquisa_, static_cast<lxw_row_t>(linha - 1),
                                         static_cast<lxw_col_t>(coluna - 1), texto.c_str(), &opcoes),
             "Pesquisa", linha, coluna);
}

void GravacaoMarcada::gravarLinhaPesquisa(int linha, std::vector<NotaCelula>& notas) {
    std::stable_sort(notas.begin(), notas.end(),
                     [](const NotaCelula& a, const NotaCelula& b) { return a.coluna < b.coluna; });
    auto nota = notas.begin();
    for (int coluna = 1; coluna <= c_.colunas; ++coluna) {
        while (nota != notas.end() && nota->coluna < coluna) ++nota;
        std::string texto;
        bool marcada = false;
        for (; nota != notas.end() && nota->coluna == coluna; ++nota) {
            if (marcada) texto += '\n';
            texto += nota->critica;
            marcada = true;
        }
        gravarCelula(linha, coluna, c_.origem->valor(linha, coluna), marcada);
        if (marcada) gravarNota(linha, coluna, textoDeNota(texto));
    }
    // Críticas fora das colunas copiadas ficam só na "Críticas".
}

void GravacaoMarcada::gravarCritica(const MarcaCritica& critica) {
    const auto r = static_cast<lxw_row_t>(linhaCriticas_);
    const int linha = linhaCriticas_ + 1;
    conferir(worksheet_write_number(criticas_, r, 0, critica.linha, nullptr), "Críticas", linha, 1);
    const std::string referencia = referenciaCelula(critica.linha, critica.coluna);
    lxw_error resultado;
    if (ligacoes_ < kLigacoesPorPlanilha) {
        const std::string alvo = "internal:'Pesquisa'!" + referencia;
        resultado = worksheet_write_url_opt(criticas_, r, 1, alvo.c_str(), ligacao_, referencia.c_str(), nullptr);
        ++ligacoes_;
    } else {
        const std::string formula = "=HYPERLINK(\"#'Pesquisa'!" + referencia + "\",\"" + referencia + "\")";
        resultado = worksheet_write_formula_str(criticas_, r, 1, formula.c_str(), ligacao_, referencia.c_str());
    }
    conferir(resultado, "Críticas", linha, 2);
    const std::string_view textos[] = {critica.campo, critica.valor, critica.critica};
    for (std::size_t i = 0; i < 3; ++i)
        if (!textos[i].empty())
            conferir(worksheet_write_string(criticas_, r, static_cast<lxw_col_t>(i + 2), utf8(textos[i]).c_str(), nullptr),
                     "Críticas", linha, static_cast<int>(i) + 3);
    ++linhaCriticas_;
}

void GravacaoMarcada::gravarResumo() {
    worksheet_set_column(resumo_, 0, 0, 60, nullptr);
    worksheet_set_column(resumo_, 1, 1, 12, nullptr);
    lxw_row_t r = 0;
    auto texto = [&](lxw_col_t k, std::string_view t, lxw_format* f) {
        conferir(worksheet_write_string(resumo_, r, k, utf8(t).c_str(), f), "Resumo", static_cast<int>(r) + 1,
                 static_cast<int>(k) + 1);
    };
    auto numero = [&](lxw_col_t k, double n) {
        conferir(worksheet_write_number(resumo_, r, k, n, nullptr), "Resumo", static_cast<int>(r) + 1,
                 static_cast<int>(k) + 1);
    };
    std::int64_t total = 0;
    for (const ContagemResumo& c : c_.porCampo) total += c.quantidade;
    texto(0, win1252DeUtf8("Total de críticas"), titulo_);
    numero(1, static_cast<double>(total));
    auto tabela = [&](const char* tituloUtf8, const char* colunaUtf8, const std::vector<ContagemResumo>& linhas) {
        r += 2;
        texto(0, win1252DeUtf8(tituloUtf8), titulo_);
        ++r;
        texto(0, win1252DeUtf8(colunaUtf8), titulo_);
        texto(1, win1252DeUtf8("Críticas"), titulo_);
        for (const ContagemResumo& c : linhas) {
            ++r;
            if (!c.nome.empty()) texto(0, c.nome, nullptr);
            numero(1, static_cast<double>(c.quantidade));
        }
    };
    tabela("Críticas por campo", "Campo", c_.porCampo);
    tabela("Críticas por tipo de mensagem", "Tipo de mensagem", c_.porTipoMensagem);
}

void GravacaoMarcada::gravar() {
    gravarCabecalhos();
    MarcaCritica pendente;
    bool haPendente = c_.proximaCritica && c_.proximaCritica(pendente);
    std::vector<NotaCelula> notas;
    for (int linha = 1; linha <= c_.linhas; ++linha) {
        notas.clear();
        while (haPendente && pendente.linha <= linha) {
            if (pendente.linha == linha) notas.push_back({pendente.coluna, std::string(pendente.critica)});
            gravarCritica(pendente);
            haPendente = c_.proximaCritica(pendente);
        }
        gravarLinhaPesquisa(linha, notas);
    }
    for (; haPendente; haPendente = c_.proximaCritica(pendente)) gravarCritica(pendente);
    if (linhaCriticas_ > 1)
        worksheet_autofilter(criticas_, 0, 0, static_cast<lxw_row_t>(linhaCriticas_ - 1), 4);
    gravarResumo();
    fechar();
}

void GravacaoMarcada::fechar() {
    const lxw_error resultado = workbook_close(pasta_.release());  // fecha e libera
    if (resultado != LXW_NO_ERROR) falhar(destino_, motivoDaBiblioteca(resultado));
}

}  // namespace

void gravarPlanilhaMarcada(const ConteudoPlanilhaMarcada& conteudo, const std::filesystem::path& destino) {
    if (!conteudo.origem) falhar(destino, "falta a pasta de trabalho de origem");
    // A biblioteca grava pelo nome: no temporário da gravação, que só no fim vai para o destino.
    GravacaoAtomica gravacao(destino, GravacaoAtomica::Opcoes{true});
    GravacaoMarcada(conteudo, gravacao.caminhoTemporario(), destino).gravar();
    gravacao.concluir();
}

}  // namespace orbe::planilha
