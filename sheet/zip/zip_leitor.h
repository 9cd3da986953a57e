#pragma once
// Leitura de arquivos zip (pacotes .xlsx/.xlsm e .ods) sobre a libzip, com limites de
// segurança: os bytes descompactados são contados enquanto saem do inflate, nunca
// tirados do cabeçalho, que o arquivo pode mentir.
// Nomes das partes comparados como os pacotes OPC pedem: sem diferença de maiúsculas ASCII, e
// com a barra invertida (de ferramentas do Windows) valendo a barra. Dois nomes que assim se
// confundem são ambíguos, e o zip é recusado.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/erro.h"

namespace orbe::planilha {

// Pacote ilegível ou fora dos limites. A mensagem diz só o motivo, numa frase; quem abriu o
// pacote sabe o que ele devia ser e põe o contexto (comum/pasta_ilegivel.h).
class ErroZip : public Erro {
public:
    using Erro::Erro;
};

struct LimitesZip {
    std::uint64_t bytesPorParte = 256ull << 20;  // descompactados, por parte
    std::uint64_t bytesTotal = 1ull << 30;       // descompactados, somando as partes
    std::int64_t entradas = 10000;
    // Partes lidas em fluxo (as planilhas), que nunca ficam inteiras na memória: um milhão
    // de linhas passa de 1 GiB. Além de bytesPorParte elas seguem até este teto enquanto
    // não descompactarem mais que razaoEmFluxo vezes o seu tamanho compactado (uma
    // planilha real fica perto de 10; uma bomba de zip, perto de 1000). Esse excesso
    // não conta no total, que protege a memória.
    std::uint64_t bytesPorParteEmFluxo = 16ull << 30;
    std::uint64_t razaoEmFluxo = 200;
};

class ArquivoZip;

// Leitura de uma parte aos pedaços. Não pode viver mais que o ArquivoZip que a abriu.
class LeitorParte {
public:
    LeitorParte(LeitorParte&&) noexcept;
    LeitorParte& operator=(LeitorParte&&) noexcept;
    LeitorParte(const LeitorParte&) = delete;
    LeitorParte& operator=(const LeitorParte&) = delete;
    ~LeitorParte();

    // Lê até `capacidade` bytes em `destino`; devolve quantos leu, 0 no fim da parte.
    // Lança ErroZip se a parte estiver corrompida ou passar dos limites.
    std::size_t ler(char* destino, std::size_t capacidade);

    const std::string& nome() const { return nome_; }

private:
    friend class ArquivoZip;
    struct Estado;
    LeitorParte(std::unique_ptr<Estado> estado, std::string nome);
    std::size_t inflar(char* destino, std::size_t capacidade);
    std::size_t lerCompactado(std::uint8_t* destino, std::size_t capacidade);
    [[noreturn]] void falhar(int codigoZip) const;
    std::unique_ptr<Estado> estado_;
    std::string nome_;
};

class ArquivoZip {
public:
    // Lança ErroZip com o motivo quando não é um zip legível (vazio, pasta, truncado,
    // entradas demais, duas entradas com o mesmo nome ou com nomes que só diferem em
    // maiúsculas ou no separador).
    explicit ArquivoZip(const std::filesystem::path& caminho, LimitesZip limites = {});
    ~ArquivoZip();
    ArquivoZip(const ArquivoZip&) = delete;
    ArquivoZip& operator=(const ArquivoZip&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    const LimitesZip& limites() const { return limites_; }

    bool contem(std::string_view nome) const;
    // Os nomes como o zip os guarda.
    std::vector<std::string> nomes() const;

    // A parte inteira na memória (para as partes pequenas), até `maximo` bytes
    // descompactados (além do limite por parte). Lança ErroZip se faltar ou passar.
    std::string lerParte(std::string_view nome, std::uint64_t maximo = UINT64_MAX);

    // A parte aos pedaços, com o limite por parte. Lança ErroZip se faltar.
    LeitorParte abrirParte(std::string_view nome);

    // A parte aos pedaços sem guardá-la (as planilhas): os limites de fluxo de LimitesZip.
    LeitorParte abrirParteEmFluxo(std::string_view nome);

    // Bytes descompactados até agora, cada parte contada uma vez (pela leitura mais longa).
    std::uint64_t bytesDescompactados() const { return bytesTotal_; }

private:
    friend class LeitorParte;
    struct Fechar {
        void operator()(void* zip) const;
    };
    std::filesystem::path caminho_;
    std::uint64_t tamanhoArquivo_ = 0;
    LimitesZip limites_;
    LeitorParte abrirParte(std::string_view nome, bool emFluxo);
    void indexarNomes();
    std::int64_t indiceDe(std::string_view nome) const;  // -1 se não houver
    std::unique_ptr<void, Fechar> zip_;
    std::uint64_t bytesTotal_ = 0;
    // O que já saiu de cada entrada: reler uma parte (recomeçar uma planilha) não conta de novo.
    std::vector<std::uint64_t> lidosPorEntrada_;
    // Nome comparável (minúsculas ASCII, "/" por "\\") -> entrada.
    std::unordered_map<std::string, std::uint64_t> entradaPorNome_;
};

}  // namespace orbe::planilha
