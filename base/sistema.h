#pragma once
// A camada do sistema operacional: toda chamada do núcleo ao sistema de arquivos e ao sistema
// (abrir, ler, gravar por substituição, travas, consultas, listas de pasta, programas) passa
// por aqui, e nenhum outro arquivo do núcleo chama o sistema nem std::filesystem no disco.
// O que os dois sistemas fazem igual está escrito uma vez (sistema_comum.cpp); as chamadas de
// cada um ficam no seu arquivo (sistema.cpp, POSIX; sistema_windows.cpp, Win32 com caminhos
// longos \\?\). Nada do sistema aparece aqui (descritores, stat, errno): os erros voltam como
// std::error_code de std::errc ou de FalhaArquivo, com o texto de base/falhas_sistema.h.
// Quem recebe uma Sonda (base/sonda_sistema.h) vê cada chamada antes e pode fazê-la falhar.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <system_error>

#include "base/caminho_utf8.h"
#include "base/data_hora.h"
#include "base/falhas_sistema.h"
#include "base/sonda_sistema.h"

namespace orbe::sistema {

// Pasta do executável (Linux: /proc/self/exe; Windows: GetModuleFileNameW).
std::filesystem::path pastaDoExecutavel();

// Quem criou um arquivo de trava, pelo que ele diz (campos vazios quando não diz).
struct AutorTrava {
    std::string nome;        // o nome do usuário
    std::string computador;
    std::string momento;     // "dd/mm/aaaa hh:mm"
};

// O que mostra que um arquivo está em uso. A consulta não toma trava nenhuma: duas consultas
// ao mesmo tempo não se veem.
struct UsoArquivo {
    enum class Indicio {
        Nenhum,          // livre, ou não existe
        Preso,           // não abre para leitura e escrita, ou outro o trava (trava consultiva)
        ArquivoDeTrava,  // só o arquivo de trava da suíte de escritório ao lado, que pode ter
                         // sobrado de um programa encerrado de repente
    };
    Indicio indicio = Indicio::Nenhum;
    std::filesystem::path arquivoTrava;  // com ArquivoDeTrava
    AutorTrava autor;                    // com ArquivoDeTrava, o que o arquivo diz
    bool emUso() const { return indicio != Indicio::Nenhum; }
};

// Arquivo em uso: existe e não abre para leitura e escrita, ou outro programa o trava
// (trava consultiva, ou arquivo de trava de suíte de escritório ".~lock.NOME#" ou "~$NOME").
UsoArquivo usoDoArquivo(const std::filesystem::path& caminho, Sonda* sonda = nullptr);
// O mesmo, só a resposta. Falso para um arquivo que não existe.
bool arquivoEmUso(const std::filesystem::path& caminho, Sonda* sonda = nullptr);

// Última gravação do arquivo, em UTC; lança orbe::Erro se não existir.
DataHora horaGravacaoUtc(const std::filesystem::path& caminho);

// Tamanho, hora de modificação e o arquivo em si (disco e número), para saber se um
// arquivo mudou ou foi trocado por outro com o mesmo nome; vazio se não existe.
struct Identidade {
    std::uintmax_t tamanho = 0;
    std::int64_t modificacaoNs = 0;  // desde 1970-01-01 UTC
    std::uint64_t inode = 0;
    std::uint64_t dispositivo = 0;
    friend bool operator==(const Identidade&, const Identidade&) = default;
};
std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho, Sonda* sonda = nullptr);

// O que há num caminho. Seguindo ligações simbólicas, uma ligação para nada é Nenhum; sem
// segui-las, ela é Ligacao (o nome está tomado).
enum class TipoCaminho { Nenhum, Arquivo, Pasta, Ligacao, Outro };
// `erro` fica vazio quando o caminho não existe, e diz o motivo quando não há como saber
// (acesso negado a uma pasta acima, erro de E/S): Nenhum com erro é "na dúvida".
TipoCaminho tipoDoCaminho(const std::filesystem::path& caminho, std::error_code& erro, bool seguirLigacoes = true);
inline TipoCaminho tipoDoCaminho(const std::filesystem::path& caminho, bool seguirLigacoes = true) {
    std::error_code erro;
    return tipoDoCaminho(caminho, erro, seguirLigacoes);
}
inline bool existe(const std::filesystem::path& caminho) { return tipoDoCaminho(caminho) != TipoCaminho::Nenhum; }
inline bool ehPasta(const std::filesystem::path& caminho) { return tipoDoCaminho(caminho) == TipoCaminho::Pasta; }

// Os caminhos (pasta / nome) do que há na pasta, sem "." e "..", na ordem do sistema.
std::error_code listarPasta(const std::filesystem::path& pasta, std::vector<std::filesystem::path>& itens,
                            Sonda* sonda = nullptr);
// Cria a pasta e as que faltam acima dela; {} se ela já existe.
std::error_code criarPastas(const std::filesystem::path& pasta);
// Apaga um arquivo (não uma pasta); {} se ele não existe.
std::error_code apagarArquivo(const std::filesystem::path& caminho, Sonda* sonda = nullptr);
// O caminho absoluto (pela pasta atual), sem "." nem "..".
std::filesystem::path caminhoAbsoluto(const std::filesystem::path& caminho);
// Os dois caminhos levam ao mesmo arquivo (mesmo disco e número)?
bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b);
// A pasta de temporários do sistema (TMPDIR, /tmp; no Windows GetTempPathW); vazio sem ela.
std::filesystem::path pastaTemporariaDoSistema();

// Um arquivo comum aberto só para leitura enquanto o objeto vive: o que se lê por ele é
// sempre aquele arquivo, mesmo que outro tome o seu nome na pasta.
class ArquivoLeitura {
public:
    // Abre sem bloquear (um FIFO não prende a abertura) e recusa o que não é arquivo comum:
    // erro fica is_a_directory ou FalhaArquivo::soquete, canal, dispositivo, ou o motivo do sistema.
    // Com `sonda`, ela vê a abertura, cada leitura e cada consulta da identidade.
    ArquivoLeitura(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda = nullptr);
    ~ArquivoLeitura();
    ArquivoLeitura(ArquivoLeitura&&) noexcept;
    ArquivoLeitura& operator=(ArquivoLeitura&&) noexcept;

    bool aberto() const { return estado_ != nullptr; }
    // A identidade do arquivo aberto agora (o tamanho e a hora mudam se ele for regravado).
    std::error_code identidade(Identidade& saida) const;
    // O tamanho agora.
    std::error_code tamanho(std::uint64_t& saida) const;
    // Todos os bytes, do primeiro ao último, aos pedaços (até 64 KiB cada).
    std::error_code lerDoInicio(const std::function<void(std::string_view pedaco)>& aoLer) const;
    // Até `n` bytes a partir de `posicao` (menos no fim do arquivo); o erro do sistema em `erro`.
    std::size_t lerEm(std::uint64_t posicao, char* destino, std::size_t n, std::error_code& erro) const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
    Sonda* sonda_ = nullptr;
};

// Os bytes de uma gravação, entregues aos poucos: produzir(escrever) chama escrever(parte)
// quantas vezes quiser, e o conteúdo inteiro nunca precisa existir na memória.
using EscreverParte = std::function<void(std::string_view parte)>;

// O destino pode receber uma gravação por substituição? {} quando ele não existe ou é um
// arquivo comum gravável numa pasta gravável; senão o motivo: is_a_directory, FalhaArquivo
// (somenteLeitura, protegido, pastaSemGravacao, soquete, canal, dispositivo) ou o do sistema.
std::error_code conferirDestino(const std::filesystem::path& destino, Sonda* sonda = nullptr);

// Cria um arquivo novo e vazio, que fica (reserva um nome): file_exists se o nome já existe.
std::error_code criarArquivoVazio(const std::filesystem::path& caminho, Sonda* sonda = nullptr);

// O temporário de uma gravação por substituição: um arquivo novo, aberto para ler e gravar,
// marcado como vivo enquanto o objeto existe (removerTemporarioAbandonado o deixa em paz,
// em qualquer processo). Sem substituir(), o destrutor o apaga.
class ArquivoTemporario {
public:
    // Cria `caminho`, que ainda não pode existir (erro file_exists: escolher outro nome).
    // Em erro o objeto fica sem arquivo e nada é deixado no disco.
    ArquivoTemporario(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda = nullptr);
    ~ArquivoTemporario();
    ArquivoTemporario(ArquivoTemporario&&) noexcept;
    ArquivoTemporario& operator=(ArquivoTemporario&&) noexcept;

    bool criado() const { return estado_ != nullptr; }
    const std::filesystem::path& caminho() const;
    // Acrescenta no fim.
    std::error_code escrever(std::string_view bytes);
    // Lê de volta o que já foi escrito, a partir de `posicao`; `lidos` < tamanho só no fim.
    std::error_code ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos);
    // No Windows o temporário nasce oculto (não aparece no Explorer durante a execução); tira o
    // atributo, para quem o abre pelo nome e o recria (o Windows o recusaria num oculto).
    // substituir() também o tira. Nos outros sistemas, nada.
    std::error_code mostrar();
    // Força os bytes ao disco, põe o temporário no lugar de `destino` (mesma pasta; um destino
    // existente dá as suas permissões ao novo) e força ao disco a entrada da pasta, nesta ordem:
    // uma queda de energia no meio deixa o destino antigo ou o novo inteiro, nunca um vazio.
    std::error_code substituir(const std::filesystem::path& destino);

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
    Sonda* sonda_ = nullptr;
};

// Apaga o temporário se a gravação que o criou já não existe (o processo morreu ou o
// deixou); o de uma gravação viva, de qualquer processo, fica. Verdadeiro se apagou.
bool removerTemporarioAbandonado(const std::filesystem::path& caminho);

// Trava exclusiva entre processos, por um arquivo de trava: só um objeto a tem de cada vez,
// neste ou em outro processo, e ela some com o processo que a tem, mesmo morto.
class TravaExclusiva {
public:
    // Tenta tomar sem esperar. Sem a trava, erro é FalhaArquivo::travado (outro a tem) ou o
    // motivo por que o arquivo de trava não pôde ser criado.
    TravaExclusiva(const std::filesystem::path& arquivo, std::error_code& erro, Sonda* sonda = nullptr);
    ~TravaExclusiva();  // solta e apaga o arquivo de trava
    TravaExclusiva(TravaExclusiva&&) noexcept;
    TravaExclusiva& operator=(TravaExclusiva&&) noexcept;

    bool tomada() const { return estado_ != nullptr; }

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Só arquivos comuns são lidos: a abertura não espera (um FIFO sem escritor não prende a
// leitura) e o descritor aberto é conferido; FIFO, dispositivo ou soquete dão
// FalhaArquivo::canal, dispositivo ou soquete. Este erro é um deles?
bool ehArquivoEspecial(std::error_code erro);
// Abre para ler e confere: vazio para um arquivo comum, senão o erro (pasta, especial, ...).
std::error_code conferirArquivoComum(const std::filesystem::path& caminho);

// Sem limite de tamanho na leitura.
inline constexpr std::uint64_t kSemLimite = UINT64_MAX;

// Lê o arquivo inteiro em saida; um arquivo com mais de `limite` bytes dá file_too_large.
std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida,
                            std::uint64_t limite = kSemLimite, Sonda* sonda = nullptr);
// O mesmo aos pedaços (até 64 KiB cada), sem guardar o arquivo inteiro.
std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer,
                             std::uint64_t limite = kSemLimite, Sonda* sonda = nullptr);



// Entrega o arquivo ao programa do ambiente gráfico (xdg-open; no Windows ShellExecuteW),
// sem shell; não espera.
// Devolve falso se não conseguiu iniciar o programa.
bool abrirComProgramaDoAmbiente(const std::filesystem::path& caminho);

// Inicia o programa (procurado no PATH) com um único argumento, sem shell e sem esperar;
// falso se não conseguiu iniciá-lo.
bool iniciarPrograma(const std::string& programa, const std::filesystem::path& argumento);

// Vigia de mudanças numa pasta e em arquivos dela (inotify; no Windows ReadDirectoryChangesW):
// quem guarda o conteúdo de um arquivo sabe, sem um stat a cada consulta, quando precisa
// conferi-lo de novo.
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
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Verdadeiro quando o processo tem o espaço de endereços limitado (ulimit -v): cada thread
// reserva a sua pilha e a sua área de memória, e num limite assim as threads a mais o esgotam.
bool enderecosLimitados();

// Quantos processadores o processo pode usar: os da máscara de afinidade (taskset, um
// contêiner), não os da máquina; 0 se o sistema não disser.
int processadoresDisponiveis();

// Os argumentos do programa (sem o nome dele) em UTF-8: no Windows lidos da linha de
// comando em UTF-16, não do argv na página de código ANSI, que perde "Łódź" ou "東京".
std::vector<std::string> argumentosDoPrograma(int argc, char** argv);

// Enquanto existe, o console mostra UTF-8 (Windows: página de código 65001, a anterior
// volta no fim, e também no Ctrl+C, no Ctrl+Break e no fechamento do console); no Linux não
// faz nada.
class ConsoleUtf8 {
public:
    ConsoleUtf8();
    ~ConsoleUtf8();
    ConsoleUtf8(const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

private:
    unsigned paginaAnterior_ = 0;
};

// A pasta de dados deste usuário para o programa (pode não existir ainda):
// Windows %LOCALAPPDATA%\OrbeValidador; Linux ${XDG_DATA_HOME:-~/.local/share}/orbe-validador.
std::filesystem::path pastaDoUsuario();

// Dá para criar arquivos na pasta? Cria e apaga um arquivo de prova (os bits de
// permissão não bastam: root, ACLs do Windows, disco só de leitura).
bool pastaPermiteGravar(const std::filesystem::path& pasta);

}  // namespace orbe::sistema
