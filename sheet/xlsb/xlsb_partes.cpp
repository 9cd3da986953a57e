#include "xlsb/xlsb_partes.h"

#include <map>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "comum/formato_data.h"
#include "comum/pasta_ilegivel.h"
#include "xlsb/xlsb_registros.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

constexpr std::uint32_t kBrtSstItem = 19;
constexpr std::uint32_t kBrtFmt = 44;
constexpr std::uint32_t kBrtXf = 47;
constexpr std::uint32_t kBrtEndBook = 132;
constexpr std::uint32_t kBrtWbProp = 153;
constexpr std::uint32_t kBrtBundleSh = 156;
constexpr std::uint32_t kBrtEndSst = 160;
constexpr std::uint32_t kBrtBeginCellXfs = 617;
constexpr std::uint32_t kBrtEndCellXfs = 618;

LeitorRegistrosXlsb abrirRegistros(ArquivoZip& zip, const std::string& parte) {
    return LeitorRegistrosXlsb(zip.abrirParte(parte), mensagemNaoEPastaTrabalho(zip.caminho()) + " A parte " + parte);
}

}  // namespace

EstruturaXlsx lerEstruturaXlsb(ArquivoZip& zip) {
    const std::string partePasta = partePastaXlsx(zip, "xl/workbook.bin");
    if (!zip.contem(partePasta))
        throw Erro(mensagemNaoEPastaTrabalho(zip.caminho(), "Falta a parte " + partePasta + " (a pasta de trabalho)."));
    LeitorRegistrosXlsb registros = abrirRegistros(zip, partePasta);
    std::vector<FolhaDeclarada> folhas;
    bool data1904 = false;
    RegistroXlsb r;
    while (registros.proximo(r) && r.tipo != kBrtEndBook) {
        CursorXlsb c(r.dados);
        if (r.tipo == kBrtWbProp) {
            const auto opcoes = c.u32();
            if (!opcoes) registros.falhar("as propriedades da pasta estão corrompidas");
            data1904 = (*opcoes & 1) != 0;
        } else if (r.tipo == kBrtBundleSh) {
            // Visibilidade e número da aba; oculta ou não, a planilha conta, como nos outros formatos.
            const auto visibilidade = c.u32(), aba = c.u32();
            const auto relacao = c.textoAnulavel();
            const auto nome = relacao ? c.texto() : std::nullopt;
            if (!visibilidade || !aba || !nome || *visibilidade > 2)
                registros.falhar("a lista de planilhas está corrompida");
            folhas.push_back({utf8DeUtf16(*nome), utf8DeUtf16(*relacao)});
        }
    }
    return montarEstruturaPacote(zip, partePasta, folhas, data1904);
}

TextosCompartilhados lerTextosXlsb(ArquivoZip& zip, const std::string& parte, ModoTexto modo) {
    if (parte.empty()) return {};
    TextosCompartilhados textos{TextosCompartilhados::Montagem{}};
    LeitorRegistrosXlsb registros = abrirRegistros(zip, parte);
    RegistroXlsb r;
    while (registros.proximo(r) && r.tipo != kBrtEndSst) {
        if (r.tipo != kBrtSstItem) continue;
        // As opções (trechos de formatação, fonética) e o texto; o que vem depois fica de fora.
        CursorXlsb c(r.dados);
        const auto opcoes = c.u8();
        const auto texto = opcoes ? c.texto() : std::nullopt;
        if (!texto) registros.falhar("a tabela de textos está corrompida");
        textos.acrescentar(modo == ModoTexto::Utf8 ? utf8DeUtf16(*texto) : win1252DeUtf16(*texto));
    }
    return textos;
}

EstilosXlsx lerEstilosXlsb(ArquivoZip& zip, const std::string& parte) {
    if (parte.empty()) return {};
    std::map<int, bool> formatoProprioEData;
    std::vector<int> formatoDoEstilo;
    LeitorRegistrosXlsb registros = abrirRegistros(zip, parte);
    bool nosEstilosDeCelula = false;  // BrtXF também descreve os estilos nomeados, antes
    RegistroXlsb r;
    while (registros.proximo(r)) {
        CursorXlsb c(r.dados);
        if (r.tipo == kBrtFmt) {
            const auto numero = c.u16();
            const auto codigo = numero ? c.texto() : std::nullopt;
            if (!codigo) registros.falhar("um formato de número está corrompido");
            formatoProprioEData[*numero] = codigoFormatoEData(utf8DeUtf16(*codigo));
        } else if (r.tipo == kBrtBeginCellXfs) {
            nosEstilosDeCelula = true;
        } else if (r.tipo == kBrtEndCellXfs) {
            nosEstilosDeCelula = false;
        } else if (r.tipo == kBrtXf && nosEstilosDeCelula) {
            const auto pai = c.u16();
            const auto formato = pai ? c.u16() : std::nullopt;
            if (!formato) registros.falhar("um estilo de célula está corrompido");
            formatoDoEstilo.push_back(*formato);
        }
    }
    return EstilosXlsx(formatoProprioEData, formatoDoEstilo);
}

}  // namespace orbe::planilha
