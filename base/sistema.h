#pragma once
// Chamadas ao sistema operacional, todas aqui: um porte para outro sistema muda só este par.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <system_error>

#include "base/data_hora.h"

namespace orbe::sistema {

// Pasta do executável (via /proc/self/exe).
std::filesystem::path pastaDoExecutavel();

// Arquivo em uso: existe e não abre para leitura e escrita, ou outro programa o trava
// (trava consultiva, ou arquivo de trava de suíte de escritório ".~lock.NOME#" ou "~$NOME").
// Falso para um arquivo que não existe.
bool arquivoEmUso(const std::filesystem::path& caminho);

// Última gravação do arquivo, em UTC; lança orbe::Erro se não existir.
DataHora horaGravacaoUtc(const std::filesystem::path& caminho);

// Tamanho e hora de modificação, para saber se um arquivo mudou; vazio se não existe.
struct Identidade {
    std::uintmax_t tamanho = 0;
    std::int64_t modificacaoNs = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const Identidade&, const Identidade&) = default;
};
std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho);

// Troca atômica: renomeia origem sobre destino (mesma pasta).
void substituirArquivo(const std::filesystem::path& origem, const std::filesystem::path& destino);

// Cria um arquivo novo (falha com file_exists se o nome já existe), grava todos os bytes
// e força a gravação no disco antes de fechar. Em falha não deixa o arquivo para trás.
std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho, std::string_view bytes);

// O mesmo, com os bytes entregues aos poucos: produzir(escrever) chama escrever(parte) quantas
// vezes quiser, e o conteúdo inteiro nunca precisa existir na memória. Uma exceção de produzir
// remove o arquivo e segue adiante.
using EscreverParte = std::function<void(std::string_view parte)>;
std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho,
                                       const std::function<void(const EscreverParte&)>& produzir);

// Força ao disco a entrada de pasta (depois de um rename); falhas são ignoradas.
void sincronizarPasta(const std::filesystem::path& pasta);

// Só arquivos comuns são lidos: a abertura não espera (um FIFO sem escritor não prende a
// leitura) e o descritor aberto é conferido; FIFO, dispositivo ou soquete dão este erro.
std::error_code erroArquivoEspecial();
// Abre para ler e confere: vazio para um arquivo comum, senão o erro (pasta, especial, ...).
std::error_code conferirArquivoComum(const std::filesystem::path& caminho);

// Sem limite de tamanho na leitura.
inline constexpr std::uint64_t kSemLimite = UINT64_MAX;

// Lê o arquivo inteiro em saida; um arquivo com mais de `limite` bytes dá file_too_large.
std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida,
                            std::uint64_t limite = kSemLimite);
// O mesmo aos pedaços (até 64 KiB cada), sem guardar o arquivo inteiro.
std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer,
                             std::uint64_t limite = kSemLimite);

// Um arquivo comum aberto para leitura (aberto e conferido como em lerConteudo), lido em
// qualquer posição: quem o guarda lê o arquivo como era ao abrir, mesmo que outro programa
// ponha um novo no lugar (rename).
class ArquivoLeitura {
public:
    explicit ArquivoLeitura(const std::filesystem::path& caminho);
    ~ArquivoLeitura();
    ArquivoLeitura(const ArquivoLeitura&) = delete;
    ArquivoLeitura& operator=(const ArquivoLeitura&) = delete;

    // O erro da abertura (arquivo ausente, pasta, FIFO, ...); sem ele, o arquivo está aberto.
    std::error_code erro() const { return erro_; }
    // Até `n` bytes a partir de `posicao` (menos no fim do arquivo); o erro do sistema em `erro`.
    std::size_t lerEm(std::uint64_t posicao, char* destino, std::size_t n, std::error_code& erro) const;

private:
    int fd_ = -1;
    std::error_code erro_;
};

// Um arquivo novo (falha com file_exists se o nome já existe) que cresce aos poucos e some
// com o objeto: o temporário em que as críticas de uma execução vão sendo gravadas.
class ArquivoAcrescimo {
public:
    explicit ArquivoAcrescimo(std::filesystem::path caminho);
    ~ArquivoAcrescimo();
    ArquivoAcrescimo(const ArquivoAcrescimo&) = delete;
    ArquivoAcrescimo& operator=(const ArquivoAcrescimo&) = delete;

    std::error_code erro() const { return erro_; }  // da criação
    const std::filesystem::path& caminho() const { return caminho_; }
    std::error_code acrescentar(std::string_view bytes);
    // Os bytes gravados até aqui, do começo, aos pedaços de até 64 KiB.
    std::error_code lerTudo(const std::function<void(std::string_view pedaco)>& aoLer) const;

private:
    std::filesystem::path caminho_;
    int fd_ = -1;
    std::error_code erro_;
};

// Motivo de uma falha do sistema, em português (UTF-8), sem ponto final.
std::string motivoEmPortugues(std::error_code erro);

// Entrega o arquivo ao programa do ambiente gráfico (xdg-open), sem shell; não espera.
// Devolve falso se não conseguiu iniciar o programa.
bool abrirComProgramaDoAmbiente(const std::filesystem::path& caminho);

// Inicia o programa (procurado no PATH) com um único argumento, sem shell e sem esperar;
// falso se não conseguiu iniciá-lo.
bool iniciarPrograma(const std::string& programa, const std::filesystem::path& argumento);

// Vigia de mudanças numa pasta e em arquivos dela (inotify): quem guarda o conteúdo de um
// arquivo sabe, sem um stat a cada consulta, quando precisa conferi-lo de novo.
// Sem o serviço do sistema, ou se a vigia da pasta se perde, responde sempre "mudou".
class VigiaArquivos {
public:
    // Com `nomes`, só os eventos da pasta sobre esses nomes contam: o que outros arquivos da
    // pasta sofrem (uma cópia CSV sendo gravada ao lado) não obriga a conferir nada.
    explicit VigiaArquivos(const std::filesystem::path& pasta, std::vector<std::string> nomes = {});
    ~VigiaArquivos();
    VigiaArquivos(const VigiaArquivos&) = delete;
    VigiaArquivos& operator=(const VigiaArquivos&) = delete;

    // Vigia também o próprio arquivo (seguindo ligações simbólicas); falha em silêncio.
    void vigiar(const std::filesystem::path& arquivo);

    // Verdadeiro se algo mudou desde a última chamada, ou se não há como saber.
    bool houveMudanca();

private:
    bool nomeVigiado(const char* nome, std::size_t tamanho) const;

    int fd_ = -1;
    int vigiaPasta_ = -1;
    bool confiavel_ = false;
    std::vector<std::string> nomes_;
};

}  // namespace orbe::sistema
