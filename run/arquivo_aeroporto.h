#pragma once
// O arquivo do código do aeroporto, vrt.dll, na pasta do programa: a primeira linha é o
// código. A janela e a linha de comando leem e gravam por aqui.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbe {

// A primeira linha de vrt.dll (windows-1252), sem mudar maiúsculas; vazio quando o arquivo
// não existe. Um arquivo sem linha dá texto vazio. Lança orbe::Erro se não puder ser lido.
std::optional<std::string> lerCodigoAeroporto(const std::filesystem::path& pastaPrograma);

// A resposta da pergunta da primeira vez: passa por um texto curto (255 bytes), a-z viram
// A-Z, e vira a única linha de um vrt.dll novo (CR LF). Devolve o código gravado.
// Lança orbe::Erro se não puder gravar.
std::string gravarCodigoAeroporto(const std::filesystem::path& pastaPrograma,
                                  std::string_view resposta);

}  // namespace orbe
