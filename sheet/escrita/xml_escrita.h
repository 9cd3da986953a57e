#pragma once
// O texto das partes gravadas: escapes do XML, números sem depender do idioma da máquina
// (std::to_chars: ponto decimal sempre) e referências de célula, acrescentados direto ao
// bloco em montagem, sem um texto à parte por célula.

#include <string>
#include <string_view>
#include <vector>

namespace orbe::planilha {

// Texto windows-1252 como UTF-8 escapado. Os caracteres de controle que o XML recusa (e o CR,
// que o leitor trocaria por LF) vão como _xHHHH_, e um "_xHHHH_" que já estava no texto tem
// o sublinhado escapado: quem lê a célula tem de volta o texto exato.
void acrescentarTextoXml(std::string& saida, std::string_view win1252);
// O mesmo para um texto que já é UTF-8.
void acrescentarTextoXmlUtf8(std::string& saida, std::string_view utf8);

// Começa ou termina em branco (o xml:space="preserve" é preciso)?
bool temBrancoNaPonta(std::string_view texto);

void acrescentarNumero(std::string& saida, double valor);
void acrescentarInteiro(std::string& saida, long long valor);

// "AH" da coluna 34, guardadas para as colunas de 1 a `colunas`.
class LetrasColunas {
public:
    explicit LetrasColunas(int colunas);
    std::string_view letras(int coluna) const { return letras_[static_cast<std::size_t>(coluna - 1)]; }

private:
    std::vector<std::string> letras_;
};

std::string letrasDaColuna(int coluna);

// Nome de planilha numa referência: 'Críticas 2' (aspas simples dobradas); UTF-8.
std::string nomeEmReferencia(std::string_view nomeUtf8);

}  // namespace orbe::planilha
