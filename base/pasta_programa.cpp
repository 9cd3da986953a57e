#include "base/pasta_programa.h"

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/md5.h"
#include "base/nomes_arquivos.h"
#include "base/sistema.h"

namespace orbe {

namespace {

// Listas e manifesto são pequenos; um arquivo maior que isto não é deles.
constexpr std::uint64_t kLimiteLista = 64ull * 1024 * 1024;

std::filesystem::path pastaDada(const std::filesystem::path& dada) {
    return sistema::caminhoAbsoluto(dada);
}

bool ehArquivo(const std::filesystem::path& caminho) {
    return sistema::tipoDoCaminho(caminho) == sistema::TipoCaminho::Arquivo;
}

bool existe(const std::filesystem::path& caminho) {
    std::error_code erro;
    return sistema::tipoDoCaminho(caminho, erro) != sistema::TipoCaminho::Nenhum || erro;  // na dúvida, não se grava por cima
}

bool temAsListas(const std::filesystem::path& pasta) {
    for (nomes::Lista lista : nomes::kListas)
        if (ehArquivo(nomes::lista(pasta, lista))) return true;
    return false;
}

std::string md5Hex(std::string_view bytes) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    Md5 md5;
    md5.acrescentar(bytes);
    std::string hex;
    for (unsigned char b : md5.concluir()) {
        hex += kDigitos[b >> 4];
        hex += kDigitos[b & 0xF];
    }
    return hex;
}

// O manifesto: "nome md5 versão" por linha; "#" começa comentário. Devolve, por lista, os
// MD5 de todas as versões publicadas.
std::map<std::string, std::set<std::string>> lerManifesto(const std::filesystem::path& caminho) {
    std::map<std::string, std::set<std::string>> publicadas;
    const std::string texto = lerArquivoInteiro(caminho, kLimiteLista);
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string::npos) fim = texto.size();
        const std::string_view linha(texto.data() + inicio, fim - inicio);
        inicio = fim + 1;
        if (linha.empty() || linha.front() == '#') continue;
        const std::size_t espaco = linha.find(' ');
        if (espaco == std::string_view::npos) continue;
        const std::string_view resto = linha.substr(espaco + 1);
        publicadas[std::string(linha.substr(0, espaco))].insert(std::string(resto.substr(0, resto.find(' '))));
    }
    return publicadas;
}

// Copia as listas que faltam à pasta do usuário; a cópia passa pela gravação atômica: uma
// lista pela metade nunca fica no lugar.
void semearListas(const std::filesystem::path& pasta, const std::vector<std::filesystem::path>& origens) {
    for (nomes::Lista lista : nomes::kListas) {
        const auto destino = nomes::lista(pasta, lista);
        if (existe(destino)) continue;
        for (const auto& origem : origens) {
            const auto doPacote = nomes::lista(origem, lista);
            if (!ehArquivo(doPacote)) continue;
            gravarArquivoAtomico(destino, lerArquivoInteiro(doPacote, kLimiteLista));
            break;
        }
    }
}

// Uma versão nova do pacote: cada lista do usuário igual a uma versão publicada é trocada
// pela nova; a que ele mudou fica. Uma vez por versão: a marca guarda os MD5 conferidos.
ListasConferidasDoPacote conferirListasDoPacote(const std::filesystem::path& pasta,
                                                const std::filesystem::path& pacote) {
    ListasConferidasDoPacote conferidas;
    conferidas.pastaDoPacote = pacote;
    std::string marca;
    std::map<std::string, std::string> doPacote;  // nome -> bytes da versão instalada
    for (nomes::Lista lista : nomes::kListas) {
        const auto caminho = nomes::lista(pacote, lista);
        if (!ehArquivo(caminho)) continue;
        const std::string nome(nomes::nomeLista(lista));
        doPacote[nome] = lerArquivoInteiro(caminho, kLimiteLista);
        marca += nome + " " + md5Hex(doPacote[nome]) + "\r\n";
    }
    const auto arquivoMarca = nomes::listasConferidas(pasta);
    std::string anterior;
    if (!sistema::lerConteudo(arquivoMarca, anterior) && anterior == marca) return conferidas;

    const auto publicadas = lerManifesto(nomes::manifestoListas(pacote));
    for (const auto& [nome, novo] : doPacote) {
        const auto destino = pasta / sistema::caminhoDeUtf8(nome);
        std::string atual;
        if (!ehArquivo(destino) || sistema::lerConteudo(destino, atual) || atual == novo) continue;
        const auto versoes = publicadas.find(nome);
        if (versoes != publicadas.end() && versoes->second.count(md5Hex(atual)) != 0) {
            gravarArquivoAtomico(destino, novo);
            conferidas.atualizadas.push_back(nome);
        } else {
            conferidas.mantidas.push_back(nome);
        }
    }
    gravarArquivoAtomico(arquivoMarca, marca);
    return conferidas;
}

void criarPastaDoUsuario(const std::filesystem::path& pastaUsuario) {
    if (const auto erro = sistema::criarPastas(pastaUsuario)) {
        throw Erro("Não foi possível criar a pasta do programa \"" + sistema::caminhoParaMensagem(pastaUsuario) +
                   "\": " + sistema::motivoEmPortugues(erro) + ".");
    }
}

std::string juntarNomes(const std::vector<std::string>& nomesListas) {
    std::string texto;
    for (const auto& nome : nomesListas) texto += (texto.empty() ? "" : ", ") + nome;
    return texto;
}

// A regra inteira; a pasta do usuário só é procurada quando é ela a escolhida.
PastaDoPrograma escolher(const std::optional<std::filesystem::path>& dada, const std::filesystem::path& pastaExecutavel,
                         const std::function<std::filesystem::path()>& pastaDoUsuario) {
    PastaDoPrograma escolhida;
    if (dada) {
        escolhida.pasta = pastaDada(*dada);
        return escolhida;
    }
    const auto instalacao = pastaDaInstalacao(pastaExecutavel);
    if (!instalacao && temAsListas(pastaExecutavel)) {
        escolhida.pasta = pastaExecutavel;
        escolhida.origem = PastaDoPrograma::Origem::DoExecutavel;
        return escolhida;
    }
    escolhida.pasta = pastaDoUsuario();
    escolhida.origem = PastaDoPrograma::Origem::DoUsuario;
    escolhida.instalado = instalacao.has_value();
    criarPastaDoUsuario(escolhida.pasta);
    if (instalacao) {
        semearListas(escolhida.pasta, {*instalacao});
        escolhida.listas = conferirListasDoPacote(escolhida.pasta, *instalacao);
    } else {
        semearListas(escolhida.pasta, pastasDasListasDoPacote(pastaExecutavel));
    }
    return escolhida;
}

}  // namespace

std::vector<std::filesystem::path> pastasDasListasDoPacote(const std::filesystem::path& pastaExecutavel) {
    return {pastaExecutavel, (pastaExecutavel.parent_path() / "share" / "orbe-validador").lexically_normal()};
}

std::optional<std::filesystem::path> pastaDaInstalacao(const std::filesystem::path& pastaExecutavel) {
    for (const auto& pasta : pastasDasListasDoPacote(pastaExecutavel))
        if (ehArquivo(nomes::manifestoListas(pasta))) return pasta;
    return std::nullopt;
}

PastaDoPrograma escolherPastaDoPrograma(const std::optional<std::filesystem::path>& dada,
                                        const std::filesystem::path& pastaExecutavel,
                                        const std::filesystem::path& pastaUsuario) {
    return escolher(dada, pastaExecutavel, [&pastaUsuario] { return pastaUsuario; });
}

PastaDoPrograma escolherPastaDoPrograma(const std::optional<std::filesystem::path>& dada) {
    if (dada) return escolher(dada, {}, [] { return std::filesystem::path(); });
    return escolher(dada, sistema::pastaDoExecutavel(), [] { return sistema::pastaDoUsuario(); });
}

std::vector<std::string> avisosPastaDoPrograma(const PastaDoPrograma& escolhida) {
    std::vector<std::string> avisos;
    if (escolhida.origem != PastaDoPrograma::Origem::DoUsuario) return avisos;
    avisos.push_back("Pasta do programa: " + sistema::caminhoParaMensagem(escolhida.pasta) +
                     (escolhida.instalado
                          ? " (a pasta de dados do usuário: o programa instalado não grava onde foi instalado)."
                          : " (a pasta de dados do usuário: a pasta do executável não tem as listas de referência)."));
    const auto& listas = escolhida.listas;
    if (!listas.atualizadas.empty())
        avisos.push_back("Listas de referência atualizadas com as da nova versão: " + juntarNomes(listas.atualizadas) +
                         ".");
    if (!listas.mantidas.empty())
        avisos.push_back("Listas de referência mantidas porque foram alteradas por você: " +
                         juntarNomes(listas.mantidas) + " (as da nova versão estão em " +
                         sistema::caminhoParaMensagem(listas.pastaDoPacote) + ").");
    return avisos;
}

void conferirPastaDoPrograma(const std::filesystem::path& pasta) {
    std::error_code erro;
    const auto tipo = sistema::tipoDoCaminho(pasta, erro);
    const std::string nome = "A pasta do programa \"" + sistema::caminhoParaMensagem(pasta) + "\"";
    if (erro) throw Erro(nome + " não pode ser usada: " + sistema::motivoEmPortugues(erro) + ".");
    if (tipo == sistema::TipoCaminho::Nenhum) throw Erro(nome + " não existe.");
    if (tipo != sistema::TipoCaminho::Pasta) throw Erro(nome + " não é uma pasta.");
}

}  // namespace orbe
