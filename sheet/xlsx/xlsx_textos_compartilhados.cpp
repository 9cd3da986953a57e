#include "xlsx/xlsx_textos_compartilhados.h"

#include "comum/pasta_ilegivel.h"
#include "xlsx/xlsx_texto.h"
#include "xml/xml_tokenizador.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// <si> com <t> direto ou com trechos <r><t>; as leituras fonéticas (<rPh>) ficam de fora.
// Lida pelo tokenizador próprio, aos pedaços.
class LeitorTextosCompartilhados {
public:
    LeitorTextosCompartilhados(TextosCompartilhados& destino, TokenizadorXml& xml, ModoTexto modo)
        : destino_(destino), xml_(xml), modo_(modo) {
        destino_.inicios_.push_back(0);
    }

    void ler() {
        using Evento = TokenizadorXml::Evento;
        for (;;) {
            const Evento e = xml_.proximo();
            if (e == Evento::FimDocumento) return;
            if (e == Evento::Inicio && xml_.nome() == "si") lerItem();
        }
    }

private:
    // Depois do <si>, até o seu fim (inclusive).
    void lerItem() {
        atual_.clear();
        lerTextoDoItem(xml_, atual_);
        guardar();
    }

    void guardar() {
        textoXlsxNoModo(atual_, modo_, convertido_);
        destino_.dados_ += convertido_;
        destino_.inicios_.push_back(static_cast<std::uint32_t>(destino_.dados_.size()));
    }

    TextosCompartilhados& destino_;
    TokenizadorXml& xml_;
    ModoTexto modo_;
    std::string atual_;
    std::string convertido_;
};

TextosCompartilhados::TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo) {
    if (parte.empty()) return;
    existe_ = true;
    LeitorParte entrada = zip.abrirParte(parte);
    TokenizadorXml xml([&entrada](char* d, std::size_t n) { return entrada.ler(d, n); },
                       mensagemNaoEPastaTrabalho(zip.caminho()) + " A parte " + parte);
    LeitorTextosCompartilhados(*this, xml, modo).ler();
}

}  // namespace orbe::planilha
