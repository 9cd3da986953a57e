#pragma once
// Arquivo composto OLE2 (o recipiente dos .xls e das pastas .xlsx protegidas por senha):
// só leitura, só o que o sistema precisa — os fluxos da raiz pelo nome e o seu conteúdo.
// Toda cadeia de setores é conferida contra o tamanho real do arquivo, nunca contra
// contagens que o cabeçalho declara.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbe::planilha {

inline constexpr std::array<unsigned char, 8> kAssinaturaComposto{0xD0, 0xCF, 0x11, 0xE0,
                                                                  0xA1, 0xB1, 0x1A, 0xE1};

class ArquivoComposto {
public:
    // Lê o arquivo (até 256 MiB) e a sua estrutura. Lança orbe::Erro com a mensagem de
    // arquivo ilegível e o motivo quando a estrutura está quebrada.
    explicit ArquivoComposto(const std::filesystem::path& caminho);

    // Fluxo da raiz, pelo nome (sem distinguir maiúsculas, como o formato pede).
    bool contemFluxo(std::string_view nome) const;
    std::vector<std::string> nomesFluxos() const;

    // Conteúdo inteiro do fluxo; lança orbe::Erro se faltar ou estiver quebrado.
    std::string lerFluxo(std::string_view nome) const;

private:
    struct Entrada {
        std::string nome;  // em UTF-8
        int tipo = 0;      // 1 pasta, 2 fluxo, 5 raiz
        std::uint32_t esquerda = 0, direita = 0, filho = 0;
        std::uint32_t setorInicial = 0;
        std::uint64_t tamanho = 0;
    };

    [[noreturn]] void falhar(std::string_view motivoUtf8) const;
    std::uint32_t lerU32(std::uint64_t posicao) const;
    std::vector<std::uint32_t> cadeia(std::uint32_t inicio, const std::vector<std::uint32_t>& tabela) const;
    std::string lerCadeia(std::uint32_t inicio, std::uint64_t tamanho) const;
    std::string lerCadeiaMini(std::uint32_t inicio, std::uint64_t tamanho) const;
    void lerTabelaSetores();
    void lerDiretorio();
    const Entrada* acharNaRaiz(std::string_view nome) const;

    std::filesystem::path caminho_;
    std::string bytes_;
    std::uint32_t tamanhoSetor_ = 512;
    std::uint32_t tamanhoMini_ = 64;
    std::uint32_t limiteMini_ = 4096;
    std::vector<std::uint32_t> tabela_;      // FAT
    std::vector<std::uint32_t> tabelaMini_;  // MiniFAT
    std::string fluxoMini_;
    std::vector<Entrada> entradas_;
    std::vector<std::uint32_t> filhosRaiz_;
};

}  // namespace orbe::planilha
