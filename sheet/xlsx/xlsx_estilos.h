#pragma once
// Os estilos de célula (cellXfs) que fazem de um número uma data.

#include <cstdint>
#include <string>
#include <vector>

namespace orbe::planilha {

class ArquivoZip;

class EstilosXlsx {
public:
    EstilosXlsx() = default;
    // Lê a parte de estilos; `parte` vazia: nenhum estilo é data.
    EstilosXlsx(ArquivoZip& zip, const std::string& parte);

    // Índice de estilo da célula (atributo s); fora da tabela: não é data.
    bool eData(std::uint32_t indice) const { return indice < data_.size() && data_[indice]; }

private:
    std::vector<bool> data_;
};

}  // namespace orbe::planilha
