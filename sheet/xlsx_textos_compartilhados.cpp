#include "sheet/xlsx_textos_compartilhados.h"

#include "sheet/xlsx_expat.h"
#include "sheet/xlsx_texto.h"
#include "sheet/zip_leitor.h"

namespace orbe::planilha {

// <si> com <t> direto ou com trechos <r><t>; as leituras fonéticas (<rPh>) ficam de fora.
class LeitorTextosCompartilhados : public ManipuladorXml {
public:
    explicit LeitorTextosCompartilhados(TextosCompartilhados& destino) : destino_(destino) {
        destino_.inicios_.push_back(0);
    }
    void inicio(std::string_view nome, const char**) override {
        if (nome == "si") {
            ++dentroSi_;
            atual_.clear();
        } else if (nome == "rPh") {
            ++dentroFonetica_;
        } else if (nome == "t") {
            ++dentroT_;
        }
    }
    void fim(std::string_view nome) override {
        if (nome == "si") {
            --dentroSi_;
            destino_.dados_ += textoXlsxParaWin1252(atual_);
            destino_.inicios_.push_back(static_cast<std::uint32_t>(destino_.dados_.size()));
        } else if (nome == "rPh") {
            --dentroFonetica_;
        } else if (nome == "t") {
            --dentroT_;
        }
    }
    void texto(std::string_view s) override {
        if (dentroSi_ > 0 && dentroT_ > 0 && dentroFonetica_ == 0) atual_ += s;
    }

private:
    TextosCompartilhados& destino_;
    std::string atual_;
    int dentroSi_ = 0;
    int dentroFonetica_ = 0;
    int dentroT_ = 0;
};

TextosCompartilhados::TextosCompartilhados(ArquivoZip& zip, const std::string& parte) {
    if (parte.empty()) return;
    existe_ = true;
    LeitorTextosCompartilhados leitor(*this);
    lerParteXml(zip, parte, leitor);
}

}  // namespace orbe::planilha
