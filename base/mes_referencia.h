#pragma once
// O mês de referência como a edição "Mês e Ano" o dá: "mm/aaaa", sete caracteres, com os
// algarismos do mês podendo ficar em branco. Lido uma vez; o texto fica como veio, porque vai
// assim ao arquivo de críticas, ao nome do relatório e às mensagens.

#include <optional>
#include <string>
#include <string_view>

#include "base/data_hora.h"

namespace orbe {

class MesReferencia {
public:
    // O texto da edição quando nada foi digitado.
    static constexpr std::string_view kNaoDigitado = "  /    ";

    // Nada digitado.
    MesReferencia();
    // O texto da edição, em windows-1252. Nunca lança: um texto que não é mês só falha
    // quando a data é pedida (primeiroDia, anoMes), como a conversão falharia.
    explicit MesReferencia(std::string_view textoEdicao);

    bool digitado() const { return texto_ != kNaoDigitado; }
    const std::string& texto() const { return texto_; }

    // Os caracteres 1 e 2 e os caracteres 4 a 7, como estão (brancos incluídos); vazio o
    // que o texto não tem.
    std::string_view parteMes() const { return parteMes_; }
    std::string_view parteAno() const { return parteAno_; }
    // Mês (2) + ano (4): a referência da regra de data.
    std::string referenciaData() const { return parteMes_ + parteAno_; }
    // O texto sem as barras: o mês no nome do relatório.
    std::string semBarras() const;

    // "01/" antes do texto, lido como data dd/mm/aaaa. Lança orbe::Erro com a mensagem de
    // conversão (13/2020, mês em branco, ano incompleto).
    Data primeiroDia() const;
    // "aaaamm" do primeiro dia; lança como primeiroDia.
    std::string anoMes() const;

    friend bool operator==(const MesReferencia& a, const MesReferencia& b) { return a.texto_ == b.texto_; }

private:
    std::string texto_;
    std::string parteMes_, parteAno_;
    std::optional<Data> primeiroDia_;
};

}  // namespace orbe
