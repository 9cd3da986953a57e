#pragma once
// "A pasta do programa": todo arquivo que o sistema lê ou grava, menos a pasta de trabalho,
// fica nela. Uma regra nos dois sistemas, decidida só aqui:
//   1. --pasta DIR, quando dada;
//   2. o programa instalado (pacote Debian, instalador do Windows: o manifesto das listas do
//      pacote está ao lado do executável ou em <prefixo>/share/orbe-validador) usa sempre a
//      pasta de dados do usuário, quem quer que o rode (root também), semeada com as listas
//      do pacote;
//   3. uma cópia portátil (desempacotada, ou uma pasta de compilação) usa a própria pasta,
//      quando ela tem as listas; sem elas, a pasta de dados do usuário.
// Nada disso depende de conseguir gravar na pasta do executável.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbe {

// Onde o pacote deixa as listas: ao lado do executável (Windows, cópia portátil) ou, num
// pacote Debian, em <pasta do executável>/../share/orbe-validador.
std::vector<std::filesystem::path> pastasDasListasDoPacote(const std::filesystem::path& pastaExecutavel);

// A pasta do pacote instalado (a que tem o manifesto das listas); vazio numa cópia portátil.
std::optional<std::filesystem::path> pastaDaInstalacao(const std::filesystem::path& pastaExecutavel);

// O que a conferência das listas do usuário com as de uma versão nova do pacote fez.
struct ListasConferidasDoPacote {
    std::filesystem::path pastaDoPacote;
    std::vector<std::string> atualizadas;  // iguais a uma versão publicada: trocadas pela nova
    std::vector<std::string> mantidas;     // mudadas pelo usuário: ficam, a do pacote não entra
};

struct PastaDoPrograma {
    enum class Origem { Dada, DoExecutavel, DoUsuario };
    std::filesystem::path pasta;
    Origem origem = Origem::Dada;
    bool instalado = false;
    ListasConferidasDoPacote listas;
};

// A escolha com os lugares dados (os testes dão os seus). A pasta do usuário é criada se
// preciso e recebe as listas que lhe faltam (nunca por cima de uma que ela tem); instalado,
// uma lista que o usuário nunca mudou é trocada pela da versão nova do pacote.
// Lança orbe::Erro com o motivo se a pasta por usuário não puder ser criada ou semeada.
PastaDoPrograma escolherPastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada,
                                        const std::filesystem::path& pastaExecutavel,
                                        const std::filesystem::path& pastaUsuario);

// O mesmo com a pasta do executável e a do usuário deste sistema (procurada só se preciso:
// HOME pode faltar).
PastaDoPrograma escolherPastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada);

// O que dizer ao usuário, em UTF-8, uma frase por item: a pasta em uso quando não é a do
// próprio programa, e as listas atualizadas e mantidas. Vazio quando nada há a dizer.
std::vector<std::string> avisosPastaDoPrograma(const PastaDoPrograma& escolhida);

// Lança orbe::Erro dizendo o que há de errado quando a pasta do programa não existe ou não
// é uma pasta.
void conferirPastaDoPrograma(const std::filesystem::path& pasta);

}  // namespace orbe
