#pragma once
// Uma parte grande que não pode ir já para o pacote (o pacote recebe uma parte de cada vez):
// comprimida por um trabalhador num temporário sem nome da pasta temporária do usuário, e
// copiada para o pacote quando chega a sua vez.

#include <memory>
#include <string>

#include "base/temporario_anonimo.h"
#include "escrita/compressao_parte.h"
#include "escrita/zip_escrita.h"

namespace orbe::planilha {

class ParteTemporaria {
public:
    // Lança orbe::Erro quando o temporário não pode ser criado.
    explicit ParteTemporaria(std::string nome);

    CompressaoParte& compressao() { return *compressao_; }
    // Termina a compressão (o trabalhador sai); lança orbe::Erro com o motivo.
    void concluir();
    // Copia a parte (concluída antes, se preciso) para o pacote; lança orbe::Erro com o motivo.
    void acrescentarA(EscritaZip& zip);

private:
    std::string nome_;
    sistema::ArquivoC arquivo_;
    std::unique_ptr<CompressaoParte> compressao_;
    ResumoParte resumo_;
};

}  // namespace orbe::planilha
