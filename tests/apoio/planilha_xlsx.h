#pragma once
// Monta um .xlsx de verdade para os testes de ponta a ponta, com a libxlsxwriter.
// Cada célula é um texto (UTF-8), salvo estes prefixos, só dos testes:
//   "=n:3,5"        número (vírgula decimal)
//   "=d:15/03/2020" data (formato dd/mm/yyyy)
//   "=h:09:30"      hora (formato hh:mm)
//   "=dh:15/03/2020 09:30"  data e hora (formato dd/mm/yyyy hh:mm)

#include <filesystem>
#include <string>
#include <vector>

namespace orbe::teste {

struct PlanilhaXlsx {
    std::string nome;
    std::vector<std::vector<std::string>> linhas;  // linhas[0] é a linha 1
};

// Lança std::runtime_error se a libxlsxwriter não conseguir gravar.
void gravarXlsx(const std::filesystem::path& caminho, const std::vector<PlanilhaXlsx>& planilhas);

}  // namespace orbe::teste
