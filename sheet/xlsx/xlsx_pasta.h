#pragma once
// Pastas de trabalho .xlsx/.xlsm (pacote OPC com partes SpreadsheetML).

#include <filesystem>
#include <memory>

#include "sheet/pasta_trabalho.h"
#include "xlsx/xlsx_estilos.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_planilha.h"
#include "xlsx/xlsx_textos_compartilhados.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// Abre o pacote e lê as partes pequenas (pasta, relações, estilos, textos compartilhados);
// a primeira planilha é lida aos poucos, linha a linha, conforme pedida.
// Lança orbe::Erro com mensagem clara quando o arquivo não pode ser lido.
std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho, ModoTexto modo = ModoTexto::Win1252);

// O mesmo com outros limites de segurança (medições com planilhas enormes).
std::unique_ptr<PastaTrabalho> abrirXlsx(const std::filesystem::path& caminho, const LimitesZip& limites,
                                         ModoTexto modo = ModoTexto::Win1252);

// O que muda entre o pacote de partes XML (.xlsx) e o de registros binários (.xlsb): como se
// leem a parte da pasta, a dos textos compartilhados, a dos estilos e as planilhas. O resto
// (as relações, a leitura linha a linha, as cópias CSV) é o mesmo.
struct FormatoPacote {
    EstruturaXlsx (*lerEstrutura)(ArquivoZip& zip);
    TextosCompartilhados (*lerTextos)(ArquivoZip& zip, const std::string& parte, ModoTexto modo);
    EstilosXlsx (*lerEstilos)(ArquivoZip& zip, const std::string& parte);
    std::unique_ptr<LeitorLinhas> (*abrirPlanilha)(ArquivoZip& zip, const PlanilhaXlsx& planilha,
                                                  const ContextoXlsx& contexto);
    // As fatias da primeira planilha decodificadas fora da thread da leitura; nulo: as do
    // leitor de linhas, decodificadas em ordem na thread da leitura.
    std::unique_ptr<LeitorFatias> (*abrirFatias)(ArquivoZip& zip, const PlanilhaXlsx& planilha,
                                                 const ContextoXlsx& contexto) = nullptr;
};

// Abre um pacote de planilhas no formato dado; lança orbe::Erro como abrirXlsx.
std::unique_ptr<PastaTrabalho> abrirPacotePlanilhas(const std::filesystem::path& caminho, const LimitesZip& limites,
                                                    const FormatoPacote& formato, ModoTexto modo = ModoTexto::Win1252);

}  // namespace orbe::planilha
