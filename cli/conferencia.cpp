#include "cli/conferencia.h"

#include <algorithm>
#include <exception>

#include "base/erro.h"
#include "base/sistema.h"
#include "results/codigo_validacao.h"

namespace orbe {

namespace {

constexpr int kTodosConferem = 0;
constexpr int kAlgumNaoConfere = 1;
constexpr int kAlgumIlegivel = 2;

int conferirUm(const std::filesystem::path& arquivo, std::ostream& saida, std::ostream& erros) {
    const std::string nome = sistema::utf8DoCaminho(arquivo);
    ConferenciaCodigo conferencia;
    try {
        conferencia = conferirCodigoDoArquivo(arquivo);
    } catch (const std::exception& e) {
        erros << "erro: " << mensagemDaExcecao(e) << '\n';
        return kAlgumIlegivel;
    }
    switch (conferencia.resultado) {
        case ConferenciaCodigo::Resultado::Confere:
            saida << "confere: " << nome << " (ORBE-" << conferencia.doNome << ")\n";
            return kTodosConferem;
        case ConferenciaCodigo::Resultado::NaoConfere:
            saida << "não confere: " << nome << " (o nome traz ORBE-" << conferencia.doNome
                  << "; os bytes dão ORBE-" << conferencia.dosBytes << ")\n";
            return kAlgumNaoConfere;
        case ConferenciaCodigo::Resultado::SemCodigo: break;
    }
    saida << "sem código: " << nome
          << " (o nome não traz um código de validação: ORBE- e 20 algarismos hexadecimais)\n";
    return kAlgumNaoConfere;
}

}  // namespace

int conferirCodigos(const std::vector<std::filesystem::path>& arquivos, std::ostream& saida, std::ostream& erros) {
    // Todos são conferidos, mesmo depois do primeiro que falha: a saída diz de cada um.
    int pior = kTodosConferem;
    for (const std::filesystem::path& arquivo : arquivos) pior = std::max(pior, conferirUm(arquivo, saida, erros));
    return pior;
}

}  // namespace orbe
