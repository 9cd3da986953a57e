#pragma once
// Uma parte grande que não pode ir já para o pacote (o pacote recebe uma parte de cada vez):
// comprimida num temporário sem nome da pasta temporária do usuário, e copiada para o pacote
// quando chega a sua vez. O começo e o fim de uma parte que só se conhecem no fim (a dimensão
// da planilha, o mapa das caixas das notas, a linha do cabeçalho) vão em trechos de deflate
// comprimidos à parte e emendados ao corpo na cópia.

#include <memory>
#include <string>
#include <string_view>

#include "base/temporario_anonimo.h"
#include "escrita/compressao_parte.h"
#include "escrita/zip_escrita.h"

namespace orbe::planilha {

class ParteTemporaria {
public:
    enum class Modo {
        Inteira,  // compressao() monta a parte toda
        Corpo,    // compressao() monta o corpo; começo e fim em acrescentarA
        Trechos,  // quem monta entrega trechos já comprimidos (escreverTrecho); começo e fim em acrescentarA
    };
    // Lança orbe::Erro quando o temporário não pode ser criado.
    explicit ParteTemporaria(std::string nome, Modo modo = Modo::Inteira);

    CompressaoParte& compressao() { return *compressao_; }
    // Modo::Trechos: um trecho de comprimirTrecho (não o último), na ordem.
    void escreverTrecho(std::string_view comprimido, const ResumoParte& resumo);
    // Termina a compressão (o trabalhador sai); lança orbe::Erro com o motivo.
    void concluir();
    // Modos Corpo e Trechos: termina e já grava o fim da parte no temporário (um fim grande,
    // como as ligações de uma folha, não fica na memória até a cópia).
    void concluirComCauda(std::string_view cauda);
    // Copia a parte (concluída antes, se preciso) para o pacote; lança orbe::Erro com o motivo.
    // Nos modos Corpo e Trechos, `cabeca` vai antes do corpo e `cauda` depois, fechando o fluxo.
    void acrescentarA(EscritaZip& zip, std::string_view cabeca = {}, std::string_view cauda = {});

private:
    std::string nome_;
    Modo modo_;
    sistema::ArquivoC arquivo_;
    std::unique_ptr<CompressaoParte> compressao_;
    ResumoParte resumo_;
    bool comCauda_ = false;
};

}  // namespace orbe::planilha
