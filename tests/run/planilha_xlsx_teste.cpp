#include "planilha_xlsx_teste.h"

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>
#include <string_view>

#include "base/sistema.h"

namespace orbe::teste {

namespace {

struct FecharPasta {
    void operator()(lxw_workbook* p) const {
        if (p) workbook_close(p);
    }
};

bool comPrefixo(std::string_view texto, std::string_view prefixo) { return texto.substr(0, prefixo.size()) == prefixo; }

int numero(std::string_view t) { return std::stoi(std::string(t)); }

}  // namespace

void gravarXlsx(const std::filesystem::path& caminho, const std::vector<PlanilhaXlsx>& planilhas) {
    lxw_workbook* bruta = workbook_new(sistema::utf8DoCaminho(caminho).c_str());
    if (!bruta) throw std::runtime_error("workbook_new falhou: " + caminho.string());
    std::unique_ptr<lxw_workbook, FecharPasta> pasta(bruta);
    lxw_format* formatoData = workbook_add_format(bruta);
    format_set_num_format(formatoData, "dd/mm/yyyy");
    lxw_format* formatoHora = workbook_add_format(bruta);
    format_set_num_format(formatoHora, "hh:mm");

    for (const PlanilhaXlsx& p : planilhas) {
        lxw_worksheet* folha = workbook_add_worksheet(bruta, p.nome.c_str());
        if (!folha) throw std::runtime_error("nome de planilha recusado: " + p.nome);
        for (std::size_t r = 0; r < p.linhas.size(); ++r) {
            for (std::size_t c = 0; c < p.linhas[r].size(); ++c) {
                const std::string& t = p.linhas[r][c];
                auto linha = static_cast<lxw_row_t>(r);
                auto coluna = static_cast<lxw_col_t>(c);
                if (t.empty()) continue;
                if (comPrefixo(t, "=n:")) {
                    std::string n = t.substr(3);
                    for (char& ch : n)
                        if (ch == ',') ch = '.';
                    worksheet_write_number(folha, linha, coluna, std::stod(n), nullptr);
                } else if (comPrefixo(t, "=d:")) {
                    lxw_datetime d{numero(t.substr(9, 4)), numero(t.substr(6, 2)), numero(t.substr(3, 2)), 0, 0, 0};
                    worksheet_write_datetime(folha, linha, coluna, &d, formatoData);
                } else if (comPrefixo(t, "=h:")) {
                    lxw_datetime h{0, 0, 0, numero(t.substr(3, 2)), numero(t.substr(6, 2)), 0};
                    worksheet_write_datetime(folha, linha, coluna, &h, formatoHora);
                } else {
                    worksheet_write_string(folha, linha, coluna, t.c_str(), nullptr);
                }
            }
        }
    }
    lxw_error erro = workbook_close(pasta.release());
    if (erro != LXW_NO_ERROR) throw std::runtime_error(std::string("workbook_close: ") + lxw_strerror(erro));
}

}  // namespace orbe::teste
