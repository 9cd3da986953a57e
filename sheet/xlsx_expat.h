#pragma once
// As partes pequenas do pacote (pasta, relações, estilos, textos compartilhados) são
// lidas com a expat, aos pedaços, sem DOCTYPE e com aninhamento limitado.

#include <string>
#include <string_view>

namespace orbe::planilha {

class LeitorParte;

class ManipuladorXml {
public:
    virtual ~ManipuladorXml() = default;
    // Nomes locais (sem prefixo). `atributos` em pares nome/valor, terminados por nullptr.
    virtual void inicio(std::string_view nome, const char** atributos) = 0;
    virtual void fim(std::string_view nome) = 0;
    virtual void texto(std::string_view) {}
};

// Valor do atributo de nome local `nome` (declarações xmlns não contam); nullptr se não há.
const char* atributoXml(const char** atributos, std::string_view nome);

// Lê a parte inteira, chamando o manipulador. Lança orbe::Erro com `contextoUtf8` no começo
// da mensagem quando o XML é malformado, tem DOCTYPE ou aninha demais.
void lerXmlExpat(LeitorParte& parte, ManipuladorXml& manipulador, const std::string& contextoUtf8,
                 int profundidadeMaxima = 256);

}  // namespace orbe::planilha
