#pragma once
// Células, ligações e notas no XML das planilhas gravadas, acrescentadas ao bloco em montagem.
// Textos de até 32 767 caracteres (o maior que uma célula guarda); o resto é cortado.

#include <cstdint>
#include <string>
#include <string_view>

#include "escrita/compressao_parte.h"
#include "escrita/xml_escrita.h"

namespace orbe::planilha {

// O texto até o limite de uma célula (windows-1252: um byte, um caractere).
std::string_view cortarTexto(std::string_view win1252);

void celulaNumero(std::string& s, std::string_view coluna, int linha, int estilo, double valor);
void celulaLogica(std::string& s, std::string_view coluna, int linha, int estilo, bool valor);
void celulaTexto(std::string& s, std::string_view coluna, int linha, int estilo, std::string_view win1252);
void celulaTextoUtf8(std::string& s, std::string_view coluna, int linha, int estilo, std::string_view utf8);
void celulaVazia(std::string& s, std::string_view coluna, int linha, int estilo);

// <hyperlink ref="B2" location="'Pesquisa'!C5" display="C5"/>, para o fim da planilha.
void acrescentarLigacaoInterna(std::string& s, std::string_view coluna, int linha, std::string_view folhaUtf8,
                               std::string_view referencia);
// A mesma ligação pela fórmula HYPERLINK, que não conta no limite de ligações do Excel.
void celulaLigacaoPorFormula(std::string& s, std::string_view coluna, int linha, int estilo,
                             std::string_view folhaUtf8, std::string_view referencia);

// As notas (comments1.xml) e as caixas que o Excel desenha para elas (vmlDrawing1.vml).
std::string inicioNotas();
void acrescentarNota(std::string& s, std::string_view coluna, int linha, std::string_view win1252);
std::string fimNotas();
// `maximoNotas`: quantas notas pode haver, para o mapa dos números das caixas.
std::string inicioDesenhoNotas(std::int64_t maximoNotas);
// `visivel`: a nota fica aberta ao abrir a pasta (a da célula em foco).
void acrescentarFormaNota(std::string& s, std::int64_t indice, int linha, int coluna, std::string_view texto,
                          bool visivel = false);
std::string fimDesenhoNotas();

// As linhas de uma planilha pequena (ou de uma grande, com `parte`, entregue aos blocos),
// célula a célula em ordem de linha e coluna. Linha e coluna a partir de 1.
class LinhasXml {
public:
    explicit LinhasXml(std::string& destino, CompressaoParte* parte = nullptr) : s_(destino), parte_(parte) {}

    LinhasXml& texto(int linha, int coluna, std::string_view win1252, int estilo = 0);
    LinhasXml& textoUtf8(int linha, int coluna, std::string_view utf8, int estilo = 0);
    LinhasXml& numero(int linha, int coluna, double valor, int estilo = 0);
    LinhasXml& rotulo(int linha, std::string_view utf8) { return textoUtf8(linha, 1, utf8); }
    // Fecha a última linha aberta.
    void fechar();

private:
    void irPara(int linha, int coluna);

    std::string& s_;
    CompressaoParte* parte_;
    LetrasColunas letras_{26};
    std::string coluna_;
    int linha_ = 0;
    int ultimaColuna_ = 0;
};

}  // namespace orbe::planilha
