// A abertura de uma pasta de trabalho: o conteúdo do arquivo (não a extensão) escolhe o leitor.
// Fica fora de pasta_trabalho.cpp para que a face não dependa dos formatos que a implementam.
#include "sheet/pasta_trabalho.h"

#include <array>
#include <system_error>

#include "base/erro.h"
#include "base/sistema.h"
#include "comum/pasta_ilegivel.h"
#include "ods/ods_pasta.h"
#include "xls/xls_arquivo_composto.h"
#include "xls/xls_biff.h"
#include "xls/xls_pasta.h"
#include "xlsb/xlsb_pasta.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_pasta.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

enum class TipoConteudo { Ilegivel, Vazio, Zip, Composto, BiffAntigo, Outro };

TipoConteudo tipoPeloConteudo(const std::filesystem::path& caminho) {
    std::error_code erro;
    const sistema::ArquivoLeitura entrada(caminho, erro);
    if (erro) return TipoConteudo::Ilegivel;
    std::array<unsigned char, 8> inicio{};
    const std::size_t lidos = entrada.lerEm(0, reinterpret_cast<char*>(inicio.data()), inicio.size(), erro);
    if (erro) return TipoConteudo::Ilegivel;
    if (lidos == 0) return TipoConteudo::Vazio;
    if (lidos >= 4 && inicio[0] == 'P' && inicio[1] == 'K') return TipoConteudo::Zip;
    if (lidos == 8 && inicio == kAssinaturaComposto) return TipoConteudo::Composto;
    if (comecaComoBiffAntigo({reinterpret_cast<const char*>(inicio.data()), static_cast<std::size_t>(lidos)}))
        return TipoConteudo::BiffAntigo;
    return TipoConteudo::Outro;
}

bool ehPacoteOds(ArquivoZip& zip) {
    static const std::string kTipoOds = "application/vnd.oasis.opendocument.spreadsheet";
    if (zip.contem("mimetype")) {
        std::string tipo = zip.lerParte("mimetype", 1024);
        while (!tipo.empty() && (tipo.back() == '\n' || tipo.back() == '\r' || tipo.back() == ' '))
            tipo.pop_back();
        return tipo == kTipoOds;
    }
    if (!zip.contem("content.xml") || !zip.contem("META-INF/manifest.xml")) return false;
    std::string manifesto = zip.lerParte("META-INF/manifest.xml", 4u << 20);
    return manifesto.find("\"" + kTipoOds + "\"") != std::string::npos;
}

// .xlsb: a parte de nome comum ou a que as relações apontam, em registros binários.
bool pastaBinaria(ArquivoZip& zip) {
    if (zip.contem("xl/workbook.bin")) return true;
    try {
        const std::string parte = partePastaXlsx(zip);
        return parte.ends_with(".bin") && zip.contem(parte);
    } catch (const Erro&) {
        return false;
    }
}

// Zip legível: o conteúdo diz o formato.
std::unique_ptr<PastaTrabalho> abrirPacote(const std::filesystem::path& caminho, ModoTexto modo) {
    bool xlsx = false;
    bool ods = false;
    bool binaria = false;
    {
        ArquivoZip zip(caminho);
        xlsx = contemPastaXlsx(zip);
        ods = !xlsx && ehPacoteOds(zip);
        binaria = !xlsx && !ods && pastaBinaria(zip);
    }
    if (xlsx) return abrirXlsx(caminho, modo);
    if (ods) return abrirOds(caminho, {}, modo);
    if (binaria) return abrirXlsb(caminho, modo);
    throw Erro(mensagemNaoEPastaTrabalho(caminho, "o pacote zip não contém uma pasta de trabalho"));
}

std::unique_ptr<PastaTrabalho> abrirPeloZip(const std::filesystem::path& caminho, ModoTexto modo) {
    return traduzirFalhaZip(caminho, [&] { return abrirPacote(caminho, modo); });
}

std::unique_ptr<PastaTrabalho> abrirPeloComposto(const std::filesystem::path& caminho, ModoTexto modo) {
    ArquivoComposto composto(caminho);
    if (composto.contemFluxo("EncryptionInfo") || composto.contemFluxo("EncryptedPackage"))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "a pasta de trabalho está protegida por senha"));
    if (!composto.contemFluxo("Workbook") && !composto.contemFluxo("Book"))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo não contém uma pasta de trabalho"));
    return abrirXls(caminho, composto, modo);
}

}  // namespace

std::unique_ptr<PastaTrabalho> abrirPastaTrabalho(const std::filesystem::path& caminho, ModoTexto modo) {
    const sistema::TipoCaminho tipo = sistema::tipoDoCaminho(caminho);
    if (tipo == sistema::TipoCaminho::Pasta) throw Erro(mensagemNaoEPastaTrabalho(caminho, "o caminho é uma pasta"));
    if (tipo == sistema::TipoCaminho::Nenhum) throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo não existe"));
    // Um FIFO prenderia a leitura para sempre, e um dispositivo não tem fim.
    if (const auto especial = sistema::conferirArquivoComum(caminho); sistema::ehArquivoEspecial(especial))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, sistema::motivoEmPortugues(especial)));
    switch (tipoPeloConteudo(caminho)) {
        case TipoConteudo::Zip: return abrirPeloZip(caminho, modo);
        case TipoConteudo::Composto: return abrirPeloComposto(caminho, modo);
        case TipoConteudo::BiffAntigo:
            throw Erro(mensagemNaoEPastaTrabalho(caminho, kMotivoAnteriorAoExcel5));
        case TipoConteudo::Vazio:
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "o arquivo está vazio"));
        case TipoConteudo::Ilegivel:
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "não foi possível abrir o arquivo para leitura"));
        case TipoConteudo::Outro: break;
    }
    throw Erro(mensagemNaoEPastaTrabalho(caminho, "o conteúdo não é de uma pasta de trabalho"));
}

}  // namespace orbe::planilha
