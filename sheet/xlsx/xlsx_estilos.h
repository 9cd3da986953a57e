#pragma once
// Os estilos de célula (cellXfs) que fazem de um número uma data.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orbe::planilha {

class ArquivoZip;

class EstilosXlsx {
public:
    EstilosXlsx() = default;
    // Lê a parte de estilos; `parte` vazia: nenhum estilo é data.
    EstilosXlsx(ArquivoZip& zip, const std::string& parte);
    // Dos formatos já lidos (os do .xlsb): se cada código próprio é de data, e o número de
    // formato de cada estilo de célula, em ordem.
    EstilosXlsx(const std::map<int, bool>& formatoProprioEData, const std::vector<int>& formatoDoEstilo);

    // Índice de estilo da célula (atributo s); fora da tabela: não é data.
    bool eData(std::uint32_t indice) const { return indice < data_.size() && data_[indice]; }

private:
    std::vector<bool> data_;
};

}  // namespace orbe::planilha
