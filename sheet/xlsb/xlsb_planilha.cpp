/*
 * Turns the records of one sheet into rows, one per call to proximaLinha. Records are skipped
 * until the sheet data begins; then a row header opens a row, cell records fill it and the next
 * header closes it. That next header has already been consumed when the row is returned, so its
 * number waits in linhaPendente_ for the following call. Structural damage throws, while a value
 * that cannot be read is noted in its own cell as erroLeitura.
 */
#include "xlsb/xlsb_planilha.h"

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "comum/formato_data.h"
#include "xls/xls_biff.h"
#include "xlsx/xlsx_estilos.h"
#include "xlsx/xlsx_textos_compartilhados.h"

namespace orbe::planilha {

namespace {

using Tipo = ValorCelula::Tipo;

constexpr std::uint32_t kBrtRowHdr = 0;
constexpr std::uint32_t kBrtCellBlank = 1;
constexpr std::uint32_t kBrtCellRk = 2;
constexpr std::uint32_t kBrtCellError = 3;
constexpr std::uint32_t kBrtCellBool = 4;
constexpr std::uint32_t kBrtCellReal = 5;
constexpr std::uint32_t kBrtCellSt = 6;
constexpr std::uint32_t kBrtCellIsst = 7;
constexpr std::uint32_t kBrtFmlaString = 8;
constexpr std::uint32_t kBrtFmlaNum = 9;
constexpr std::uint32_t kBrtFmlaBool = 10;
constexpr std::uint32_t kBrtFmlaError = 11;
constexpr std::uint32_t kBrtCellRString = 62;
constexpr std::uint32_t kBrtBeginSheetData = 145;
constexpr std::uint32_t kBrtEndSheetData = 146;

// Covers types 1 to 11 and 62. proximaLinha skips the other types found among the cells instead of
// treating them as errors.
bool registroDeCelula(std::uint32_t tipo) {
    return (tipo >= kBrtCellBlank && tipo <= kBrtFmlaError) || tipo == kBrtCellRString;
}

}  // namespace

// Members are initialized in declaration order, so nomePlanilhaUtf8_ must stay declared before
// registros_, whose description uses it. The context is held by reference and must outlive this
// reader.
LeitorPlanilhaXlsb::LeitorPlanilhaXlsb(ArquivoZip& zip, const PlanilhaXlsx& planilha, const ContextoXlsx& contexto)
    : contexto_(contexto),
      nomePlanilhaUtf8_(planilha.nomeUtf8),
      registros_(zip.abrirParteEmFluxo(planilha.parte),
                 "O arquivo " + contexto.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\"") {}

void LeitorPlanilhaXlsb::falhar(const std::string& motivoUtf8) const { registros_.falhar(motivoUtf8); }

std::string LeitorPlanilhaXlsb::mensagemCelula(int linha, int coluna, const std::string& motivoUtf8) const {
    return "O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\", célula " +
           referenciaCelula(linha, coluna) + ": " + motivoUtf8 + ".";
}

// O cabeçalho de linha (BrtRowHdr) começa pelo número da linha, a partir de 0; as linhas vêm
// em ordem crescente, como no .xlsx.
int LeitorPlanilhaXlsb::numeroDaLinha(const RegistroXlsb& registro) const {
    CursorXlsb c(registro.dados);
    const auto linha0 = c.u32();
    if (!linha0) falhar("um cabeçalho de linha está corrompido");
    // Compared while still unsigned, so a huge value cannot turn negative in the conversion to
    // int. The stored number counts from 0: 1048575 is accepted and becomes row 1048576.
    if (*linha0 >= static_cast<std::uint32_t>(kMaiorLinha)) falhar("a planilha passa da linha 1048576");
    const int numero = static_cast<int>(*linha0) + 1;
    // ultimaLinha_ starts at 0, so any first row passes. After row 5, a stored 4 is row 5 again,
    // and a stored 2 is row 3 out of order.
    if (numero <= ultimaLinha_)
        falhar("a linha " + std::to_string(numero) +
               (numero == ultimaLinha_ ? " aparece duas vezes" : " vem depois da linha " + std::to_string(ultimaLinha_)));
    return numero;
}

bool LeitorPlanilhaXlsb::proximaLinha(LinhaXlsx& destino) {
    if (terminou_) return false;
    RegistroXlsb r;
    // A part that ends before BrtBeginSheetData gives no rows, not an error.
    while (!emDados_) {
        if (!registros_.proximo(r)) {
            terminou_ = true;
            return false;
        }
        emDados_ = r.tipo == kBrtBeginSheetData;
    }
    // Takes over the row whose header closed the previous one. Rows count from 1, so 0 is free to
    // mean that no row is open yet.
    int numero = linhaPendente_;
    linhaPendente_ = 0;
    int ultimaColuna = 0;
    if (numero) destino.limpar();
    while (registros_.proximo(r)) {
        if (r.tipo == kBrtEndSheetData) break;
        if (r.tipo == kBrtRowHdr) {
            const int seguinte = numeroDaLinha(r);
            // Updated even if the row is only pending, so that the header after it is compared
            // with this one.
            ultimaLinha_ = seguinte;
            // With stored headers 0 and 4, the first opens row 1; the second returns row 1 and
            // leaves 5 pending, so the next call goes straight to row 5. Rows 2 to 4 are not
            // produced.
            if (numero) {
                linhaPendente_ = seguinte;
                destino.numero = numero;
                return true;
            }
            numero = seguinte;
            destino.limpar();
            continue;
        }
        if (!registroDeCelula(r.tipo)) continue;
        if (!numero) falhar("há uma célula antes do primeiro cabeçalho de linha");
        lerCelula(r, destino, numero, ultimaColuna);
    }
    terminou_ = true;  // o resto da parte (mesclagens, margens) não interessa
    // The last row has no later header to close it, so it is delivered here, also when the part
    // ends without BrtEndSheetData.
    if (!numero) return false;
    destino.numero = numero;
    return true;
}

// A date is stored as a plain number and only the style tells them apart. For a date style, the
// type comes from the result of valorDeData, which also needs the date system of the workbook.
// Without a style table the value stays a number.
void LeitorPlanilhaXlsb::preencherNumero(CelulaXlsx& celula, std::uint32_t estilo, double numero) const {
    if (contexto_.estilos && contexto_.estilos->eData(estilo)) {
        ValorCelula data = valorDeData(numero, contexto_.data1904);
        celula.tipo = data.tipo;
        celula.numero = data.numero;
        celula.texto = std::move(data.texto);
        return;
    }
    celula.tipo = Tipo::Numero;
    celula.numero = numero;
}

// A célula começa pela coluna (a partir de 0) e pelo estilo (24 bits baixos); o valor segue,
// conforme o tipo do registro. Um valor que não cabe no registro é erro só desta célula,
// como no .xlsx: aparece quando ela for pedida.
void LeitorPlanilhaXlsb::lerCelula(const RegistroXlsb& registro, LinhaXlsx& linha, int numeroLinha,
                                   int& ultimaColuna) const {
    CursorXlsb c(registro.dados);
    const auto coluna0 = c.u32();
    const auto estiloEOpcoes = c.u32();
    // Without column and style there is no cell to hold an error, so the whole reading stops.
    if (!coluna0 || !estiloEOpcoes) falhar("um registro de célula da linha " + std::to_string(numeroLinha) + " está corrompido");
    // The message names the last allowed column, not the one read.
    if (*coluna0 >= static_cast<std::uint32_t>(kMaiorColuna))
        throw Erro(mensagemCelula(numeroLinha, kMaiorColuna, "a linha passa da coluna XFD"));
    const int coluna = static_cast<int>(*coluna0) + 1;
    // ultimaColuna is 0 at the start of a row, and columns must strictly increase from there.
    if (coluna <= ultimaColuna)
        falhar("a célula " + referenciaCelula(numeroLinha, coluna) +
               (coluna == ultimaColuna ? " aparece duas vezes"
                                       : " vem depois da célula " + referenciaCelula(numeroLinha, ultimaColuna)));
    ultimaColuna = coluna;
    // The 8 high bits are not part of the style: 0x01000005 gives style 5.
    const std::uint32_t estilo = *estiloEOpcoes & 0xFFFFFF;
    CelulaXlsx& cel = celulaNova(linha, coluna);
    // The helpers below receive an optional. An empty one means that the record ended early: only
    // erroLeitura is set, and the row goes on to its next cells.
    auto incompleta = [&] { cel.erroLeitura = mensagemCelula(numeroLinha, coluna, "o registro da célula está incompleto"); };
    auto texto = [&](std::optional<std::u16string> t) {
        if (!t) return incompleta();
        cel.tipo = Tipo::Texto;
        cel.texto = contexto_.modo == ModoTexto::Utf8 ? utf8DeUtf16(*t) : win1252DeUtf16(*t);
    };
    auto numero = [&](std::optional<double> x) {
        if (!x) return incompleta();
        preencherNumero(cel, estilo, *x);
    };
    auto logico = [&](std::optional<std::uint8_t> b) {
        if (!b) return incompleta();
        cel.tipo = Tipo::Logico;
        cel.logico = *b != 0;
    };
    auto erro = [&](std::optional<std::uint8_t> b) {
        if (!b) return incompleta();
        cel.tipo = Tipo::Erro;
        cel.texto = codigoErroBiff(*b);
    };
    switch (registro.tipo) {
        case kBrtCellBlank: break;  // só formatação
        case kBrtCellRk: {
            const auto rk = c.u32();
            numero(rk ? std::optional<double>(numeroDeRk(*rk)) : std::nullopt);
            break;
        }
        // A formula record is read like a plain one, because its last result comes right after the
        // style. The formula bytes that follow stay unread.
        case kBrtCellReal:
        case kBrtFmlaNum: numero(c.f64()); break;
        case kBrtCellError:
        case kBrtFmlaError: erro(c.u8()); break;
        case kBrtCellBool:
        case kBrtFmlaBool: logico(c.u8()); break;
        case kBrtCellSt:
        case kBrtFmlaString: texto(c.texto()); break;
        case kBrtCellRString: {
            const auto opcoes = c.u8();  // RichStr: os trechos de formatação vêm depois do texto
            texto(opcoes ? c.texto() : std::nullopt);
            break;
        }
        case kBrtCellIsst: {
            const auto indice = c.u32();
            if (!indice) return incompleta();
            const TextosCompartilhados* textos = contexto_.textos;
            if (!textos || !textos->existe()) {
                cel.erroLeitura = mensagemCelula(numeroLinha, coluna,
                                                 "a célula usa o texto compartilhado " + std::to_string(*indice) +
                                                     ", mas a pasta não tem a tabela de textos compartilhados");
            } else if (*indice >= textos->quantidade()) {
                // Checked before the index is stored: a table of 3 texts accepts 0 to 2.
                cel.erroLeitura = mensagemCelula(numeroLinha, coluna,
                                                 "o índice de texto compartilhado " + std::to_string(*indice) +
                                                     " passa da tabela (" + std::to_string(textos->quantidade()) + " textos)");
            } else {
                // Only the index is kept; the shared text is neither fetched nor converted here,
                // unlike the texts written in the cell itself.
                cel.tipo = Tipo::Texto;
                cel.compartilhado = true;
                cel.indice = *indice;
            }
            break;
        }
        default: break;
    }
}

}  // namespace orbe::planilha
