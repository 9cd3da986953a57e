#pragma once
// Célula de fórmula sem o resultado guardado no arquivo (como gravam scripts que escrevem só
// a fórmula): o sistema não calcula fórmulas, e lê-la vazia encurtaria a contagem de linhas.
// A mesma explicação nos três formatos; cada leitor a põe na sua mensagem de célula.

#include <string>
#include <string_view>

namespace orbe::planilha {

// A fórmula (UTF-8, sem o "=") como entra na mensagem: "=SUM(A1:A3)" entre aspas, numa
// linha só e cortada depois de uns 100 bytes.
std::string formulaParaMensagem(std::string_view formulaUtf8);

// O motivo (UTF-8) da mensagem de célula. `formula` é a de formulaParaMensagem, outra
// descrição ("compartilhada com a célula B2") ou vazia, quando o arquivo não traz o texto.
std::string motivoFormulaSemResultado(std::string_view formula);

}  // namespace orbe::planilha
