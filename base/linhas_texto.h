#pragma once
// Linhas de um arquivo de texto separadas nos bytes crus, na unidade da codificação (um byte,
// ou dois em UTF-16): CR LF, LF ou CR terminam uma linha, e a última só conta se não for
// vazia. Cada linha é decodificada sozinha para windows-1252. Dá as mesmas linhas que
// decodificar o arquivo inteiro e separar depois (CR e LF não aparecem dentro de um caractere
// UTF-8 nem de um par UTF-16), sem o arquivo inteiro na memória, e diz onde cada linha começa.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/sistema.h"

namespace orbe {

enum class Codificacao { Win1252, Utf8ComMarca, Utf16LE, Utf16BE };

// "Não foi possível ler o arquivo ...: motivo." como orbe::Erro; passar de `limite` bytes
// (file_too_large) diz o limite.
[[noreturn]] void falharLeitura(const std::filesystem::path& caminho, std::error_code erro,
                                std::uint64_t limite = sistema::kSemLimite);

// A codificação pela marca de ordem de bytes do começo, e o tamanho da marca (0 sem marca).
struct MarcaTexto {
    Codificacao codificacao = Codificacao::Win1252;
    std::size_t tamanho = 0;
};
MarcaTexto marcaDoInicio(std::string_view inicio);

// Uma linha crua em windows-1252: os próprios bytes (sem marca) ou decodificados em `saida`.
std::string_view decodificarLinha(Codificacao codificacao, std::string_view crua, std::string& saida);

// Separa as linhas de pedaços sucessivos de bytes crus (sem a marca): uma linha, ou um CR LF,
// pode vir partida entre dois pedaços, e em UTF-16 até uma unidade.
class SeparadorCru {
public:
    // aoLer(linha crua, posição do seu primeiro byte, contada a partir de `inicio`).
    using AoLer = std::function<void(std::string_view linha, std::uint64_t posicao)>;
    SeparadorCru(Codificacao codificacao, std::uint64_t inicio, const AoLer& aoLer);

    void acrescentar(std::string_view pedaco);
    void terminar();

private:
    void acrescentarUnidades(std::string_view unidades);
    void entregar(std::string_view fimDaLinha);
    bool unidadeCr(const char* p) const;
    bool unidadeLf(const char* p) const;

    const AoLer& aoLer_;
    std::size_t largura_;    // bytes por unidade
    bool bigEndian_;
    std::uint64_t posicao_;  // do próximo byte a chegar
    std::uint64_t inicioLinha_;
    std::string linha_;      // começo de uma linha partida entre pedaços
    std::string sobra_;      // em UTF-16, o primeiro byte de uma unidade partida
    bool crAntes_ = false;
};

// Um arquivo de texto lido uma vez inteiro e depois linha a linha em qualquer ordem, pelo
// mesmo descritor: guarda só onde começa uma linha a cada kPasso, e lê o resto de novo do
// disco quando pedido. O arquivo é o que era ao abrir, mesmo que outro ponha um novo no lugar.
// Regravado no próprio lugar (um editor que salva por cima), as posições guardadas já não
// valem: cada leitura do disco confere antes o tamanho e a hora do arquivo aberto, e depois
// de uma mudança as linhas vêm vazias, nunca bytes do arquivo novo nas posições do antigo.
class LinhasIndexadas {
public:
    static constexpr std::size_t kPasso = 32;

    // Chama aoLer com cada linha em windows-1252, em ordem (como paraCadaLinha). Lança
    // orbe::Erro nomeando o arquivo e o motivo quando não consegue ler.
    LinhasIndexadas(const std::filesystem::path& caminho, const std::function<void(std::string_view linha)>& aoLer);

    std::size_t quantidade() const { return quantidade_; }
    Codificacao codificacao() const { return codificacao_; }
    const std::filesystem::path& caminho() const { return caminho_; }

    // Confere agora: o arquivo aberto mudou (tamanho ou hora) desde a leitura inteira?
    bool mudou() const;
    // Sem consultar o disco: alguma conferência (de uma leitura ou de mudou()) já viu a mudança.
    bool mudancaVista() const { return mudancaVista_.load(std::memory_order_relaxed); }

    // O que cada leitor guarda entre uma linha e outra: um trecho do arquivo e onde parou
    // (linhas seguidas não voltam à marca). Cópia começa vazia: cada leitor tem o seu.
    class Leitura {
    public:
        Leitura() = default;
        Leitura(const Leitura&) {}
        Leitura& operator=(const Leitura&) {
            esquecer();
            return *this;
        }
        // Para ler outro arquivo com o mesmo leitor.
        void esquecer() {
            trecho_.clear();
            inicioTrecho_ = 0;
            proxima_ = SIZE_MAX;
            inicioProxima_ = 0;
        }

    private:
        friend class LinhasIndexadas;
        std::string trecho_;
        std::uint64_t inicioTrecho_ = 0;
        std::size_t proxima_ = SIZE_MAX;  // a linha que começa em inicioProxima_
        std::uint64_t inicioProxima_ = 0;
    };

    // A linha i (a partir de 0) em windows-1252, em `saida`; vazia além do fim ou se o arquivo
    // encolheu depois de aberto.
    void linha(std::size_t i, Leitura& leitura, std::string& saida) const;

private:
    std::string_view trecho(Leitura& leitura, std::uint64_t posicao, std::size_t minimo) const;
    std::uint64_t fimDaLinha(Leitura& leitura, std::uint64_t inicio, std::uint64_t& proxima) const;

    std::filesystem::path caminho_;
    std::error_code erroAbertura_;  // antes de arquivo_: a abertura o preenche
    sistema::ArquivoLeitura arquivo_;
    Codificacao codificacao_ = Codificacao::Win1252;
    std::size_t largura_ = 1;
    std::size_t quantidade_ = 0;
    std::uint64_t fim_ = 0;                // bytes lidos na passada inteira
    std::vector<std::uint64_t> marcas_;    // onde começa a linha k * kPasso
    sistema::Identidade identidade_;       // a do arquivo aberto, antes da passada inteira
    mutable std::atomic<bool> mudancaVista_{false};
};

}  // namespace orbe
