#pragma once
// A classe do aeroporto na biblioteca de classificação vrt4.dll: caracteres 1 a 4 o código,
// 5 um separador, 6 a classe (um algarismo).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/arquivo_texto.h"

namespace orbe {

// A classe da primeira linha cujo código é exatamente o do aeroporto (com maiúsculas e
// minúsculas, sem aparar); 0 quando nenhuma linha corresponde. Um código que não tem
// quatro caracteres nunca corresponde. Lança orbe::Erro (conversão) quando a linha
// correspondente não tem um algarismo na sexta posição.
int classeDoAeroporto(const std::vector<std::string>& linhasClassificacao,
                      std::string_view codigoAeroporto);

// O mesmo lendo vrt4.dll linha a linha, com o limite de tamanho das listas, sem guardar as
// linhas; junto, a codificação do arquivo (o arquivo de críticas sai nela).
struct ClassificacaoLida {
    int classe = 0;
    Codificacao codificacao = Codificacao::Win1252;
};
ClassificacaoLida lerClassificacao(const std::filesystem::path& arquivo, std::string_view codigoAeroporto);

}  // namespace orbe
