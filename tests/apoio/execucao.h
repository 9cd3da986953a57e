#pragma once
// Apoio dos testes da execução: uma pasta de trabalho feita de uma tabela de textos, uma
// janela que grava tudo o que a execução lhe pede, um relógio parado e a pasta do programa
// com as listas de referência.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/data_hora.h"
#include "run/execucao_validacao.h"
#include "run/janela_validacao.h"
#include "sheet/pasta_trabalho.h"
#include "tests/apoio/arquivos.h"

namespace orbe::teste {

// O que o teste vê da pasta falsa depois que a execução a soltou.
struct EstadoPastaFalsa {
    bool aberta = false;
    bool fechada = false;
    std::vector<std::pair<int, std::filesystem::path>> copiasCsv;
    int leituras = 0;
    std::vector<int> linhasLidas;  // a linha de cada leitura, na ordem
};

struct PlanilhaFalsa {
    std::string nome = "Pesquisa";  // em UTF-8, como os leitores o dão em nomePlanilhaUtf8
    std::vector<std::vector<std::string>> linhas;  // linhas[0] é a linha 1
};

class PastaFalsa : public planilha::PastaTrabalho {
public:
    PastaFalsa(std::vector<PlanilhaFalsa> planilhas, std::shared_ptr<EstadoPastaFalsa> estado);
    ~PastaFalsa() override;

    int quantidadePlanilhas() const override { return static_cast<int>(planilhas_.size()); }
    std::string nomePlanilha(int indice) const override;
    std::string nomePlanilhaUtf8(int indice) const override;
    planilha::ValorCelula valor(int linha, int coluna) override;
    std::string_view texto(int linha, int coluna) override;
    void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) override;

    // Uma célula que não se deixa ler (lança orbe::Erro como a camada de planilhas).
    std::optional<std::pair<int, int>> celulaComFalha;
    std::vector<std::pair<int, int>> outrasCelulasComFalha;
    // A cópia CSV dessa planilha falha.
    std::optional<int> csvComFalha;

private:
    std::vector<PlanilhaFalsa> planilhas_;
    std::shared_ptr<EstadoPastaFalsa> estado_;
    std::string texto_;
};

// Uma chamada da execução à janela, na ordem em que chegou.
struct Evento {
    std::string tipo;   // "informacao", "confirmacao", "simples", "erro", "cursor", ...
    std::string texto;  // em UTF-8
};

class JanelaGravadora : public JanelaValidacao {
public:
    std::string codigo = "SBGR";
    std::string mes = "03/2020";
    std::filesystem::path planilha;
    bool respostaConfirmacao = true;
    std::string logo = "\xFF\xD8\xFF\xE0 logotipo";

    std::vector<Evento> eventos;
    bool cursorEspera = false;
    bool progressoMostrado = true;  // como a janela nasce
    int maximo = 100;
    int posicao = 0;
    std::vector<int> posicoes;
    std::string rotulo;
    int eventosProcessados = 0;
    // O que o usuário faz na janela enquanto a execução processa as mensagens pendentes.
    std::function<void()> aoProcessarEventos;
    GradeResultados gradeValor;
    bool gradeMostrada = false;
    int erros = -1;
    std::vector<std::filesystem::path> abertos;

    EntradasValidacao entradas() const override { return {codigo, MesReferencia(mes), planilha}; }
    void mensagemInformacao(const std::string& texto) override;
    bool mensagemConfirmacao(const std::string& texto) override;
    void mensagemSimples(const std::string& texto) override;
    void mensagemSimplesUtf8(const std::string& textoUtf8) override;
    void mensagemErro(const std::string& mensagemUtf8) override;
    void cursorOcupado(bool ocupado) override;
    void progressoVisivel(bool visivel) override { progressoMostrado = visivel; }
    void progressoMaximo(int m) override { maximo = m; }
    int progressoPosicao() const override { return posicao; }
    void definirProgressoPosicao(int p) override {
        posicao = p;
        posicoes.push_back(p);
    }
    void rotuloProgresso(const std::string& texto) override;
    void processarEventos() override {
        ++eventosProcessados;
        if (aoProcessarEventos) aoProcessarEventos();
    }
    GradeResultados& grade() override { return gradeValor; }
    void gradeAlterada() override {}
    void gradeVisivel(bool visivel) override { gradeMostrada = visivel; }
    int ierros() const override { return erros; }
    void definirIerros(int valor) override { erros = valor; }
    std::string bytesLogo() const override { return logo; }
    void abrirArquivo(const std::filesystem::path& caminho) override { abertos.push_back(caminho); }

    // As mensagens (caixas) mostradas, sem os eventos de cursor.
    std::vector<Evento> mensagens() const;
};

class RelogioParado : public Relogio {
public:
    explicit RelogioParado(DataHora agora) : agora_(agora) {}
    DataHora agora() const override { return agora_; }

private:
    DataHora agora_;
};

// 05/04/2020 10:20:30: o relógio dos testes.
DataHora momentoDosTestes();

// vrt4.dll (SBGR classe 5 e outras), vrt1.dll, vrt2.dll e vrt3.dll pequenos.
void escreverListas(const std::filesystem::path& pasta);

// Os nomes do cabeçalho da classe (do catálogo) e uma linha de entrevista sem falha.
std::vector<std::string> cabecalhoClasse(int classe);
std::vector<std::string> linhaValida(int classe, const std::string& aeroporto = "SBGR");

// Posição (1 = primeira) de uma coluna fixa na classe, pelo nome.
int posicao(int classe, const std::string& nomeColuna);

// Nome e bytes de cada arquivo da pasta ("<pasta>" para o que não é arquivo comum): o que
// uma execução mudou na pasta do programa.
std::map<std::string, std::string> conteudoDaPasta(const std::filesystem::path& pasta);

}  // namespace orbe::teste
