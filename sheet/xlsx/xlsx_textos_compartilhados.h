#pragma once
// A tabela de textos compartilhados, já no modo da pasta (windows-1252 ou UTF-8), num só buffer com
// os inícios de cada texto: memória perto do tamanho dos próprios textos.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pasta_trabalho.h"  // ModoTexto

namespace orbe::planilha {

class ArquivoZip;

class TextosCompartilhados {
public:
    TextosCompartilhados() = default;
    // Lê a parte aos pedaços; `parte` vazia: tabela vazia.
    TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo = ModoTexto::Win1252);

    // Montada texto a texto (a tabela do .xlsb): existe, ainda vazia.
    struct Montagem {};
    explicit TextosCompartilhados(Montagem) : inicios_{0}, existe_(true) {}
    void acrescentar(std::string_view texto) {
        dados_ += texto;
        inicios_.push_back(static_cast<std::uint32_t>(dados_.size()));
    }

    std::size_t quantidade() const { return inicios_.empty() ? 0 : inicios_.size() - 1; }
    // Sem verificação: o chamador confere `indice < quantidade()`.
    std::string_view texto(std::size_t indice) const {
        return std::string_view(dados_).substr(inicios_[indice], inicios_[indice + 1] - inicios_[indice]);
    }
    bool existe() const { return existe_; }

private:
    friend class LeitorTextosCompartilhados;
    std::string dados_;
    std::vector<std::uint32_t> inicios_;
    bool existe_ = false;
};

}  // namespace orbe::planilha
