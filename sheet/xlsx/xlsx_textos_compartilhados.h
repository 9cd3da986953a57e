#pragma once
// A tabela de textos compartilhados, já no modo da pasta (windows-1252 ou UTF-8), num só buffer com
// os inícios de cada texto: memória perto do tamanho dos próprios textos.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pasta_trabalho.h"  // ModoTexto

namespace orbe::planilha {

class ArquivoZip;

// Como ler a tabela: cortada em partes no fim dos itens (</si>), lidas por `nucleos` threads
// enquanto esta descompacta o resto; 1: tudo nesta thread. Uma parte tem ao menos `tamanhoParte`
// bytes (o último item dela passa disso).
struct LeituraTextos {
    int nucleos = 1;
    std::size_t tamanhoParte = 256 * 1024;
};

// A de omissão: os processadores do processo, até 8; uma thread com o espaço de endereços limitado.
LeituraTextos leituraTextosDaMaquina();

class TextosCompartilhados {
public:
    TextosCompartilhados() = default;
    // Lê a parte aos pedaços; `parte` vazia: tabela vazia.
    TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo = ModoTexto::Win1252);
    TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo, const LeituraTextos& leitura);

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

    // Junta os textos de `outra` ao fim desta (as partes lidas em paralelo, na ordem).
    void acrescentarTabela(const TextosCompartilhados& outra);

    bool operator==(const TextosCompartilhados&) const = default;

private:
    friend class LeitorTextosCompartilhados;

    std::string dados_;
    std::vector<std::uint32_t> inicios_;
    bool existe_ = false;
};

// A leitura em partes sozinha, sem a leitura de uma thread que a substitui: false quando não
// serve (a parte malformada ou corrompida, a raiz sem itens soltos...), e então `destino` fica
// incompleto; quem chama lê de novo numa thread só, que dá o erro de sempre.
bool lerTextosEmPartes(ArquivoZip& zip, const std::string& parte, ModoTexto modo, const LeituraTextos& leitura,
                       TextosCompartilhados& destino);

}  // namespace orbe::planilha
