#pragma once
// A estrutura do pacote .xlsx: as planilhas na ordem da pasta, as partes de cada uma,
// dos textos compartilhados e dos estilos, e o sistema de datas.

#include <string>
#include <vector>

namespace orbe::planilha {

class ArquivoZip;

struct PlanilhaXlsx {
    std::string nome;      // windows-1252
    std::string nomeUtf8;  // para as mensagens
    std::string parte;     // caminho da parte no zip
};

// Uma planilha como a parte da pasta a declara: o nome e a relação que leva à parte dela.
struct FolhaDeclarada {
    std::string nomeUtf8;
    std::string idRelacao;
};

struct EstruturaXlsx {
    std::vector<PlanilhaXlsx> planilhas;  // só planilhas de células; gráficos não
    std::string parteTextos;              // vazia se a pasta não tem textos compartilhados
    std::string parteEstilos;             // vazia se não tem estilos
    bool data1904 = false;
};

// Lança orbe::Erro (arquivo ilegível) se faltar a pasta, uma relação de planilha ou a
// parte para onde ela aponta, ou se não houver planilha nenhuma.
EstruturaXlsx lerEstruturaXlsx(ArquivoZip& zip);

// O comum ao .xlsx e ao .xlsb, depois de lida a parte da pasta (`partePasta`): as relações
// dela dão as partes das planilhas declaradas, dos textos compartilhados e dos estilos.
// Lança orbe::Erro como lerEstruturaXlsx.
EstruturaXlsx montarEstruturaPacote(ArquivoZip& zip, const std::string& partePasta,
                                    const std::vector<FolhaDeclarada>& folhas, bool data1904);

// A parte da pasta de trabalho: o alvo da relação officeDocument do pacote (_rels/.rels,
// nos espaços de nomes de transição e estrito), ou xl/workbook.xml quando o pacote não tem
// essa relação. Não confere se a parte existe; lança orbe::Erro se _rels/.rels for XML ruim.
std::string partePastaXlsx(ArquivoZip& zip, const std::string& padrao = "xl/workbook.xml");

// Se o pacote traz uma pasta de trabalho SpreadsheetML: a parte achada pelas relações, com
// a raiz <workbook>, ou a parte de nome comum xl/workbook.xml. Não lança.
bool contemPastaXlsx(ArquivoZip& zip);

// Resolve o alvo de uma relação a partir da pasta da parte de origem ("xl/"):
// relativo ("worksheets/a.xml", "../x.xml") ou absoluto ("/xl/worksheets/a.xml").
std::string resolverAlvo(const std::string& pastaOrigem, const std::string& alvo);

}  // namespace orbe::planilha
