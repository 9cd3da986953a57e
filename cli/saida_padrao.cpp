#include "cli/saida_padrao.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/codigo_pagina.h"
#include "base/sistema.h"

namespace orbe {

namespace {

using Json = nlohmann::ordered_json;

// Caminhos são bytes do sistema: o que não for UTF-8 vira U+FFFD em vez de derrubar a saída.
std::string emJson(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string texto(std::string_view win1252) { return utf8DeWin1252(win1252); }

// Caracteres, não bytes: os nomes podem ter acentos.
std::size_t largura(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Os membros vão um a um, para a lista de críticas passar direto do temporário à saída.
class Objeto {
public:
    explicit Objeto(std::ostream& saida) : saida_(saida) { saida_ << '{'; }
    void membro(const char* nome, const Json& valor) {
        chave(nome);
        saida_ << emJson(valor);
    }
    void chave(const char* nome) {
        if (!primeiro_) saida_ << ',';
        primeiro_ = false;
        saida_ << emJson(nome) << ':';
    }
    void fechar() { saida_ << "}\n"; }

private:
    std::ostream& saida_;
    bool primeiro_ = true;
};

}  // namespace

std::string linhaCodigoValidacao(std::string_view codigoWin1252) {
    return "Código de validação: ORBE-" + texto(codigoWin1252);
}

std::string tabelaCriticasPorCampo(const std::vector<Contagem>& porCampo) {
    std::vector<std::string> nomes;
    std::size_t maior = 0;
    for (const Contagem& c : porCampo) {
        nomes.push_back(c.nome.empty() ? std::string("(vazio)") : utf8DeWin1252(c.nome));
        maior = std::max(maior, largura(nomes.back()));
    }
    std::size_t digitos = 1;
    for (const Contagem& c : porCampo) digitos = std::max(digitos, std::to_string(c.quantidade).size());
    std::string tabela = "Críticas por campo:\n";
    for (std::size_t i = 0; i < porCampo.size(); ++i) {
        const std::string quantidade = std::to_string(porCampo[i].quantidade);
        tabela += "  " + nomes[i] + std::string(maior - largura(nomes[i]) + 2 + digitos - quantidade.size(), ' ') +
                  quantidade + "\n";
    }
    return tabela;
}

void escreverJsonConcluida(std::ostream& saida, const DadosJson& dados, const CriticasDaExecucao& criticas,
                           CriticasEmJson& lista) {
    const ConclusaoExecucao& c = *criticas.conclusao();
    // Antes do primeiro byte: um temporário das críticas que falhou na execução dá um documento
    // de erro, não um documento começado e largado.
    lista.terminar();
    Objeto documento(saida);
    documento.membro("aeroporto", texto(dados.codigoAeroporto));
    documento.membro("mes", texto(dados.textoMes));
    documento.membro("planilha", sistema::utf8DoCaminho(c.planilha));
    documento.membro("linhas", c.quantidadeLinhas);
    documento.membro("erros", c.ierros);
    documento.membro("codigoValidacao", c.codigoValidacao.empty() ? Json(nullptr) : Json(texto(c.codigoValidacao)));
    documento.membro("relatorio", sistema::utf8DoCaminho(dados.relatorio));
    documento.chave("criticas");
    lista.escrever(saida);
    Json porCampo = Json::array();
    for (const Contagem& contagem : criticas.porCampo())
        porCampo.push_back(Json{{"campo", texto(contagem.nome)}, {"criticas", contagem.quantidade}});
    documento.membro("criticasPorCampo", porCampo);
    documento.fechar();
}

void escreverJsonErro(std::ostream& saida, std::string_view tipo, std::string_view mensagemUtf8) {
    Json erro;
    erro["erro"]["tipo"] = std::string(tipo);
    erro["erro"]["mensagem"] = std::string(mensagemUtf8);
    saida << emJson(erro) << '\n';
}

}  // namespace orbe
