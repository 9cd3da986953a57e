#pragma once
// "A pasta do programa": a do executável, salvo quando a interface recebe --pasta DIR.
// Todo arquivo que o sistema lê ou grava, menos a pasta de trabalho, fica nela.
// Instalado onde o usuário não grava (Arquivos de Programas, /usr/bin), a pasta do programa
// passa a ser uma por usuário, criada na primeira vez com as listas de referência do pacote.

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

namespace orbe {

// As listas de referência que o pacote instala e que semeiam a pasta por usuário
// (vrt.dll, o código do aeroporto, é de cada instalação e não vem no pacote).
inline constexpr std::array<const char*, 4> kListasDoPacote = {"vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"};

// Onde o pacote deixa as listas: ao lado do executável (Windows, cópia portátil) ou, num
// pacote Debian, em <pasta do executável>/../share/orbe-validador.
std::vector<std::filesystem::path> pastasDasListasDoPacote(const std::filesystem::path& pastaExecutavel);

// A escolha com os lugares dados (os testes dão os seus): a pasta dada; senão a do executável,
// se der para gravar nela; senão pastaUsuario, criada se preciso e com as listas que lhe
// faltam copiadas do pacote (nunca por cima de uma que o usuário já tem).
// Lança orbe::Erro com o motivo se a pasta por usuário não puder ser criada ou semeada.
std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada,
                                      const std::filesystem::path& pastaExecutavel,
                                      const std::filesystem::path& pastaUsuario);

// O mesmo com a pasta do executável e a do usuário deste sistema.
std::filesystem::path pastaDoPrograma(const std::optional<std::filesystem::path>& pastaDada);

// Lança orbe::Erro dizendo o que há de errado quando a pasta do programa não existe ou não
// é uma pasta.
void conferirPastaDoPrograma(const std::filesystem::path& pasta);

}  // namespace orbe
