#include "xlsx/xlsx_estilos.h"

#include <charconv>
#include <map>
#include <string_view>

#include "comum/formato_data.h"
#include "xlsx/xlsx_expat.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

int inteiroOu(const char* texto, int padrao) {
    if (!texto) return padrao;
    std::string_view s(texto);
    int v = padrao;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : padrao;
}

class LeitorEstilos : public ManipuladorXml {
public:
    std::map<int, bool> formatoProprioEData;
    std::vector<int> formatoDoEstilo;
    void inicio(std::string_view nome, const char** atributos) override {
        if (nome == "numFmt") {
            const char* codigo = atributoXml(atributos, "formatCode");
            int id = inteiroOu(atributoXml(atributos, "numFmtId"), -1);
            if (id >= 0) formatoProprioEData[id] = codigo && codigoFormatoEData(codigo);
        } else if (nome == "cellXfs") {
            ++dentroCellXfs_;
        } else if (nome == "xf" && dentroCellXfs_ > 0) {
            formatoDoEstilo.push_back(inteiroOu(atributoXml(atributos, "numFmtId"), 0));
        }
    }
    void fim(std::string_view nome) override {
        if (nome == "cellXfs") --dentroCellXfs_;
    }

private:
    int dentroCellXfs_ = 0;
};

}  // namespace

EstilosXlsx::EstilosXlsx(ArquivoZip& zip, const std::string& parte) {
    if (parte.empty()) return;
    LeitorEstilos leitor;
    lerParteXml(zip, parte, leitor);
    *this = EstilosXlsx(leitor.formatoProprioEData, leitor.formatoDoEstilo);
}

EstilosXlsx::EstilosXlsx(const std::map<int, bool>& formatoProprioEData, const std::vector<int>& formatoDoEstilo) {
    data_.reserve(formatoDoEstilo.size());
    for (int id : formatoDoEstilo) {
        auto it = formatoProprioEData.find(id);
        // Um código próprio prevalece sobre o embutido de mesmo número.
        data_.push_back(it != formatoProprioEData.end() ? it->second : formatoEmbutidoEData(id));
    }
}

}  // namespace orbe::planilha
