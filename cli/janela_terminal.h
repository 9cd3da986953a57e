#pragma once
// A "janela" da linha de comando: as caixas de mensagem vão para a saída de erro, uma
// linha cada, com o tipo na frente, em UTF-8; a confirmação só é OK com --sobrescrever.

#include <filesystem>
#include <ostream>
#include <string>

#include "run/janela_validacao.h"

namespace orbe {

class JanelaTerminal : public JanelaValidacao {
public:
    struct Opcoes {
        std::string codigoAeroporto;        // windows-1252
        std::string textoMes;               // windows-1252, 7 caracteres
        std::filesystem::path planilha;
        bool sobrescrever = false;
        bool abrir = false;
        std::string bytesLogo;
    };

    JanelaTerminal(Opcoes opcoes, std::ostream& erros);

    std::string codigoAeroporto() const override { return opcoes_.codigoAeroporto; }
    std::string textoMes() const override { return opcoes_.textoMes; }
    std::filesystem::path caminhoPlanilha() const override { return opcoes_.planilha; }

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

    GradeResultados& grade() override { return grade_; }
    void gradeAlterada() override {}
    void gradeVisivel(bool) override {}

    int ierros() const override { return ierros_; }
    void definirIerros(int valor) override { ierros_ = valor; }

    std::string bytesLogo() const override { return opcoes_.bytesLogo; }

    // Guarda o caminho do relatório para o resumo; só abre com --abrir.
    void abrirArquivo(const std::filesystem::path& caminho) override;
    const std::filesystem::path& relatorio() const { return relatorio_; }

private:
    void escrever(const char* tipo, const std::string& textoUtf8);

    Opcoes opcoes_;
    std::ostream& erros_;
    GradeResultados grade_;
    int ierros_ = 0;
    int maximo_ = 0;
    int posicao_ = 0;
    std::filesystem::path relatorio_;
};

}  // namespace orbe
