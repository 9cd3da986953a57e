#pragma once
// Leitura aos poucos do content.xml de uma pasta .ods: uma linha com valor por vez,
// sem nunca ter a parte inteira na memória. As repetições (de linhas e de colunas)
// ficam como contagens: nada é alocado pelo número que o arquivo declara.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sheet/pasta_trabalho.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

struct CelulaOds {
    int coluna = 1;        // a partir de 1
    int repeticoes = 1;    // colunas seguidas com o mesmo valor
    ValorCelula valor;     // nunca vazio
    // A conversão padrão, feita na primeira vez que alguém pede o texto; a vista dela
    // vale enquanto a linha viver.
    std::string_view texto() const;

private:
    mutable std::optional<std::string> texto_;
};

struct LinhaOds {
    std::int64_t primeira = 1;   // a partir de 1
    std::int64_t repeticoes = 1;  // linhas seguidas iguais
    std::vector<CelulaOds> celulas;  // colunas crescentes

    std::int64_t fim() const { return primeira + repeticoes; }  // primeira linha depois
    const CelulaOds* achar(int coluna) const;
};

class LeitorTabelaOds {
public:
    // `indiceTabela` a partir de 0. Lança orbe::Erro (arquivo, planilha, motivo) se o XML
    // estiver quebrado, passar dos limites ou faltar a parte.
    // Os textos das células no `modo` pedido.
    LeitorTabelaOds(ArquivoZip& zip, int indiceTabela, ModoTexto modo = ModoTexto::Win1252);
    ~LeitorTabelaOds();
    LeitorTabelaOds(const LeitorTabelaOds&) = delete;
    LeitorTabelaOds& operator=(const LeitorTabelaOds&) = delete;

    // A próxima linha com algum valor; falso no fim da planilha.
    bool proximaLinha(LinhaOds& linha);

    // Nomes (UTF-8, como no arquivo) das planilhas já vistas pelo leitor, na ordem.
    const std::vector<std::string>& nomesVistos() const;

    struct Estado;

private:
    std::unique_ptr<Estado> estado_;
};

// Os nomes (UTF-8) de todas as planilhas, na ordem, numa passada pelo content.xml.
std::vector<std::string> nomesTabelasOds(ArquivoZip& zip);

}  // namespace orbe::planilha
