#pragma once
// As partes pequenas do pacote (pasta, relações, estilos, textos compartilhados) são
// lidas com a expat, aos pedaços, sem DOCTYPE e com aninhamento limitado.

#include <string>
#include <string_view>

#include "base/erro.h"

namespace orbe::planilha {

class LeitorParte;
class ArquivoZip;

// XML recusado ou malformado; a mensagem diz só o motivo, quem chama põe o contexto.
class ErroXml : public Erro {
public:
    using Erro::Erro;
};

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

// Lê a parte inteira, chamando o manipulador. Lança ErroXml quando o XML é malformado,
// tem DOCTYPE ou aninha demais.
void lerXmlExpat(LeitorParte& parte, ManipuladorXml& manipulador, int profundidadeMaxima = 256);

// Abre e lê uma parte do pacote; XML ruim vira a mensagem de arquivo ilegível nomeando a parte.
void lerParteXml(ArquivoZip& zip, const std::string& parte, ManipuladorXml& manipulador);

}  // namespace orbe::planilha
