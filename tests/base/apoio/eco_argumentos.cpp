// Programa de eco dos testes de sistema::iniciarPrograma: recebe "<arquivo>*<texto>" e grava
// no arquivo a quantidade de argumentos que chegou e o texto (os demais juntados por '|').

#include <string>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/sistema.h"

int main(int argc, char** argv) {
    const std::vector<std::string> argumentos = orbe::sistema::argumentosDoPrograma(argc, argv);
    if (argumentos.empty()) return 2;
    const std::size_t marca = argumentos[0].find('*');
    if (marca == std::string::npos) return 3;
    std::string resposta = std::to_string(argumentos.size()) + "\n" + argumentos[0].substr(marca + 1);
    for (std::size_t i = 1; i < argumentos.size(); ++i) resposta += "|" + argumentos[i];
    orbe::gravarArquivoAtomico(orbe::sistema::caminhoDeUtf8(argumentos[0].substr(0, marca)), resposta);
    return 0;
}
