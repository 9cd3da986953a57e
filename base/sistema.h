#pragma once
// Chamadas ao sistema operacional, todas aqui: um porte para outro sistema muda só este par.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <system_error>

#include "base/data_hora.h"

namespace orbe::sistema {

// Pasta do executável (Linux: /proc/self/exe; Windows: GetModuleFileNameW).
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

// Lê o arquivo inteiro em saida.
std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida);
// O mesmo aos pedaços (até 64 KiB cada), sem guardar o arquivo inteiro.
std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer);

// Motivo de uma falha do sistema, em português (UTF-8), sem ponto final.
std::string motivoEmPortugues(std::error_code erro);

// Entrega o arquivo ao programa do ambiente gráfico (xdg-open), sem shell; não espera.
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
    // inotify no Linux, ReadDirectoryChangesW no Windows: cada sistema guarda o seu estado.
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Caminhos em UTF-8: no Windows o caminho é UTF-16 por dentro e o texto estreito da
// biblioteca padrão não é UTF-8; no Linux os bytes passam como estão.
std::filesystem::path caminhoDeUtf8(std::string_view utf8);
std::string utf8DoCaminho(const std::filesystem::path& caminho);

// Os argumentos do programa (sem o nome dele) em UTF-8: no Windows lidos da linha de
// comando em UTF-16, não do argv na página de código ANSI, que perde "Łódź" ou "東京".
std::vector<std::string> argumentosDoPrograma(int argc, char** argv);

// Enquanto existe, o console mostra UTF-8 (Windows: página de código 65001, a anterior
// volta no fim); no Linux não faz nada.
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

// Cria para leitura e gravação (binário) um arquivo que ainda não existe, como o fopen "w+bx"
// (o C runtime do Windows não tem o "x" e quer o caminho em UTF-16). Nulo em falha, com o
// motivo em erro (file_exists se o nome já existe).
std::FILE* criarArquivoNovo(const std::filesystem::path& caminho, std::error_code& erro);

// O motivo da última falha de uma função de <cstdio> (fwrite, fflush, fclose...) nesta thread.
std::error_code erroDaBibliotecaC();

// Dá para criar arquivos na pasta? Cria e apaga um arquivo de prova (os bits de
// permissão não bastam: root, ACLs do Windows, disco só de leitura).
bool pastaPermiteGravar(const std::filesystem::path& pasta);

}  // namespace orbe::sistema
