#pragma once
// Tokenizador XML aos poucos para as partes de planilha: a parte nunca fica inteira na
// memória. Dá elementos (início e fim, com nome local e atributos), texto (entidades,
// referências de caractere e CDATA já resolvidos); pula comentários e instruções de
// processamento; recusa DOCTYPE, XML malformado e aninhamento além do limite.
// Prefixos de espaço de nomes são ignorados na comparação: "x:c" tem o nome local "c".
// Os textos são UTF-8, como estão no arquivo.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/codigo_pagina.h"

namespace orbe::planilha {

class TokenizadorXml {
public:
    // Enche `destino` com até `capacidade` bytes; 0 no fim.
    using Fonte = std::function<std::size_t(char* destino, std::size_t capacidade)>;

    enum class Evento { Inicio, Fim, Texto, FimDocumento };

    struct Atributo {
        std::string_view nome;   // qualificado, como está
        std::string_view valor;  // já resolvido
    };

    // `contextoUtf8` começa as mensagens de erro (por exemplo o arquivo e a parte).
    // O buffer cresce (até 64 MiB) quando uma marcação ou texto não cabe nele.
    TokenizadorXml(Fonte fonte, std::string contextoUtf8, int profundidadeMaxima = 256,
                   std::size_t bufferInicial = 64 * 1024);

    // Próximo evento. As vistas (nome, atributos, texto) valem até a próxima chamada.
    // Um elemento vazio (<c/>) dá Inicio e depois Fim. O texto pode vir em pedaços.
    // Lança orbe::Erro quando o XML não é bem formado.
    Evento proximo();

    std::string_view nome() const { return nomeLocal_; }  // nome local
    std::string_view nomeQualificado() const { return nomeQualificado_; }
    const std::vector<Atributo>& atributos() const { return atributos_; }
    // Valor do atributo de nome local `nomeLocal` (declarações xmlns não contam); nullptr se não há.
    const std::string_view* atributo(std::string_view nomeLocal) const {
        for (const auto& a : atributos_) {
            std::string_view n = a.nome;
            if (n == nomeLocal) return &a.valor;
            if (n.size() > nomeLocal.size() && local(n) == nomeLocal && !n.starts_with("xmlns:")) return &a.valor;
        }
        return nullptr;
    }
    std::string_view texto() const { return texto_; }

    // Atalho logo depois de um Inicio: quando o conteúdo é só texto simples (sem
    // entidades, CR ou marcação) seguido do fim do mesmo elemento, consome os dois e
    // devolve o texto (vale até a próxima chamada). Senão não consome nada e devolve false.
    bool textoAteOFim(std::string_view& texto);

    // Atalho depois de um Inicio: quando vem um filho <nomeLocalFilho> sem atributos, só com
    // texto simples, e o seu fim, consome os três e devolve o texto. Senão não consome nada.
    bool filhoComTextoSimples(std::string_view nomeLocalFilho, std::string_view& texto);
    int profundidade() const { return static_cast<int>(pilha_.size()); }

    // Para quem continua a ler a fonte por conta própria depois de um evento: os bytes já
    // trazidos da fonte e ainda não consumidos, a posição na fonte do primeiro deles, e se o
    // último Inicio foi de um elemento vazio (<x/>), cujo Fim ainda não saiu.
    std::string_view naoConsumido() const { return {buf_.data() + pos_, fim_ - pos_}; }
    std::uint64_t posicao() const { return base_ + pos_; }
    bool fimPendente() const { return fimPendente_; }

    // A célula comum de uma planilha, sem prefixo nem nada fora do simples:
    // <c r=".." s=".." t=".."> (cada atributo uma vez, qualquer ordem, separados por um
    // espaço, aspas duplas, valores sem '&', controle ou não ASCII), seguido de "/>",
    // "</c>" ou <v>texto simples</v></c>, tudo já no buffer.
    struct CelulaSimples {
        std::string_view r, s, t;
        bool temR = false, temS = false, temT = false;
        bool temValor = false;
        std::string_view valor;  // o texto do <v>
    };
    // Atalho onde viria o Inicio de um filho: quando ali está uma célula simples, consome-a
    // inteira (início, valor e fim) e a devolve, com vistas válidas até a próxima chamada.
    // Senão não consome nada e devolve false (o caminho comum decide, e acusa os erros).
    bool celulaSimples(CelulaSimples& celula);

    [[noreturn]] void falhar(std::string_view motivoUtf8) const;

    static std::string_view local(std::string_view qualificado) {
        for (std::size_t i = 0; i < qualificado.size(); ++i)
            if (qualificado[i] == ':') return qualificado.substr(i + 1);
        return qualificado;
    }

private:
    bool carregar();
    bool tem(std::size_t k) { return pos_ + k < fim_ || carregarAte(k); }
    bool carregarAte(std::size_t k);
    char em(std::size_t k) const { return buf_[pos_ + k]; }
    std::size_t nomeEm(std::size_t k);
    const char* pularNome(const char* p, const char* e) const;
    std::size_t pularBrancos(std::size_t k);
    std::size_t procurar(std::size_t k, std::string_view fim);
    void inicioDocumento();
    Evento lerTexto();
    Evento lerMarcacao();
    Evento lerFim();
    Evento lerInicio();
    bool tentarFim();     // false: a marcação não cabe no que já foi carregado
    bool tentarInicio();
    void decodificarAtributos();
    void lerInstrucao();
    Evento lerExclamacao();
    void decodificar(std::string_view bruto, std::string& saida, bool atributo);
    void validarTexto(std::string_view bruto, bool atributo);

    Fonte fonte_;
    std::string contexto_;
    std::size_t profundidadeMaxima_;
    // Buffer sem zerar (só se lê até fim_), com o seu tamanho.
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        std::size_t tamanho = 0;
        char* data() { return bytes.get(); }
        const char* data() const { return bytes.get(); }
        std::size_t size() const { return tamanho; }
        char operator[](std::size_t i) const { return bytes[i]; }
    };
    Buffer buf_;
    std::size_t pos_ = 0;
    std::size_t fim_ = 0;
    std::uint64_t base_ = 0;  // posição no arquivo de buf_[0]
    bool eof_ = false;
    bool comecou_ = false;
    bool raizFechada_ = false;
    bool temRaiz_ = false;
    bool fimPendente_ = false;

    std::string pilhaNomes_;
    std::vector<std::size_t> pilha_;  // início de cada nome aberto em pilhaNomes_

    std::string_view nomeQualificado_;
    std::string_view nomeLocal_;
    std::string_view texto_;
    std::string textoDecodificado_;
    std::vector<Atributo> atributos_;
    std::string valoresDecodificados_;
    struct Decodificado {
        std::size_t indice, inicio, tamanho;
    };
    std::vector<Decodificado> decodificados_;
    std::uint64_t inicioConteudo_ = 0;
};

}  // namespace orbe::planilha
