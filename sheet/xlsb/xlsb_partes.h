#pragma once
// As partes pequenas de um .xlsb, em registros BIFF12: a pasta (xl/workbook.bin: as
// planilhas, com nome e relação, e o sistema de datas), os textos compartilhados e os estilos
// (os formatos de número de cada estilo de célula). As relações, os tipos de conteúdo e o
// zip são os mesmos do .xlsx.

#include <string>

#include "xlsx/xlsx_estilos.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_textos_compartilhados.h"

namespace orbe::planilha {

class ArquivoZip;

// A parte da pasta pela relação officeDocument (ou xl/workbook.bin). Lança orbe::Erro com a
// mensagem de arquivo ilegível se ela faltar ou estiver corrompida, ou como lerEstruturaXlsx.
EstruturaXlsx lerEstruturaXlsb(ArquivoZip& zip);

// `parte` vazia: tabela vazia (como no .xlsx). Lançam orbe::Erro se a parte estiver corrompida.
TextosCompartilhados lerTextosXlsb(ArquivoZip& zip, const std::string& parte, ModoTexto modo);
EstilosXlsx lerEstilosXlsb(ArquivoZip& zip, const std::string& parte);

}  // namespace orbe::planilha
