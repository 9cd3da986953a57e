#pragma once
// O arquivo de críticas gravado enquanto a execução corre: cada registro de uma linha de
// entrevista vai logo para um temporário oculto ao lado do arquivo, já na codificação dele, e
// a memória não cresce com a quantidade de críticas. concluir() grava o arquivo inteiro — as
// cinco linhas de cabeçalho, as críticas do cabeçalho da planilha e os registros, nessa ordem —
// de forma atômica. Sem concluir (erro, execução encerrada) o temporário sai e o arquivo
// anterior fica como estava. Textos em windows-1252.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/gravacao_atomica.h"
#include "results/arquivo_criticas.h"

namespace orbe {

class GravacaoCriticas {
public:
    GravacaoCriticas(std::filesystem::path destino, Codificacao codificacao, sistema::Sonda* sonda = nullptr);

    // Uma crítica do cabeçalho da planilha: poucas, guardadas até o fim (vêm antes das outras).
    void acrescentarDoCabecalho(std::string registro);
    // Uma crítica de uma linha de entrevista. Uma falha de gravação fica guardada para concluir.
    void acrescentar(std::string_view registro);
    void acrescentar(const RegistroCritica& registro);

    // Lança orbe::Erro ("Não foi possível gravar o arquivo ...") quando o temporário ou o
    // arquivo não puderam ser gravados; o arquivo anterior fica intacto.
    void concluir(const std::array<std::string, kLinhasCabecalhoCriticas>& cabecalho);

private:
    void descarregar();

    std::filesystem::path destino_;
    Codificacao codificacao_;
    sistema::Sonda* sonda_;
    std::vector<std::string> doCabecalho_;
    std::string trecho_;      // registros ainda não gravados, com CR LF
    std::string convertido_;
    // Os registros, num temporário ao lado do arquivo (nunca concluído: some com o objeto),
    // criado no primeiro registro.
    std::optional<GravacaoAtomica> registros_;
    std::optional<std::string> falha_;  // a primeira falha de gravação, para concluir()
};

}  // namespace orbe
