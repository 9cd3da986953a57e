#pragma once
// A "janela" da linha de comando: as caixas de mensagem vão para a saída de erro, uma
// linha cada, com o tipo na frente, em UTF-8; a confirmação só é OK com --sobrescrever.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "run/janela_validacao.h"

namespace orbe {

class JanelaTerminal : public JanelaValidacao {
public:
    struct Opcoes {
        EntradasValidacao entradas;
        bool sobrescrever = false;
        bool abrir = false;
        std::string bytesLogo;
    };

    JanelaTerminal(Opcoes opcoes, std::ostream& erros);

    EntradasValidacao entradas() const override { return opcoes_.entradas; }

    void mensagemInformacao(const std::string& texto) override;
    bool mensagemConfirmacao(const std::string& texto) override;
    void mensagemSimples(const std::string& texto) override;
    void mensagemSimplesUtf8(const std::string& textoUtf8) override;
    void mensagemErro(const std::string& mensagemUtf8) override;

    void cursorOcupado(bool) override {}
    void progressoVisivel(bool) override {}
    void progressoMaximo(int maximo) override { maximo_ = maximo; }
    int progressoPosicao() const override { return posicao_; }
    void definirProgressoPosicao(int posicao) override { posicao_ = posicao; }
    void rotuloProgresso(const std::string&) override {}
    void processarEventos() override {}

    // Sem grade na tela: as críticas ficam só no arquivo e no relatório.
    bool mostraGrade() const override { return false; }
    GradeResultados& grade() override { return grade_; }
    void gradeAlterada() override {}
    void gradeVisivel(bool) override {}

    int ierros() const override { return ierros_; }
    void definirIerros(int valor) override { ierros_ = valor; }

    std::string bytesLogo() const override { return opcoes_.bytesLogo; }

    // Guarda o caminho do relatório para o resumo; só abre com --abrir.
    void abrirArquivo(const std::filesystem::path& caminho) override;
    const std::filesystem::path& relatorio() const { return relatorio_; }

    // A última caixa mostrada (o tipo como na linha da saída de erro; o texto em UTF-8, sem a
    // resposta dada): a que encerrou a execução, quando ela parou antes do fim.
    struct Mensagem {
        std::string tipo;
        std::string textoUtf8;
    };
    const std::optional<Mensagem>& ultimaMensagem() const { return ultima_; }

private:
    void escrever(const char* tipo, const std::string& textoUtf8, const char* resposta = "");

    Opcoes opcoes_;
    std::ostream& erros_;
    GradeResultados grade_;
    int ierros_ = 0;
    int maximo_ = 0;
    int posicao_ = 0;
    std::filesystem::path relatorio_;
    std::optional<Mensagem> ultima_;
};

}  // namespace orbe
