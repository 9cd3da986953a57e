#pragma once
// Resumo MD5 do conteúdo inteiro de um arquivo, base do código de validação.

#include <filesystem>
#include <stop_token>
#include <string>

#include "base/sistema.h"

namespace orbe {

// 32 dígitos hexadecimais maiúsculos, na ordem dos bytes do resumo.
// Abre só para leitura e lê em blocos; lança orbe::Erro nomeando o arquivo e o motivo.
std::string resumoMd5DoArquivo(const std::filesystem::path& arquivo);

// O cálculo parou a pedido: o resumo não vale.
struct ResumoInterrompido {};

// O mesmo, pelo arquivo já aberto (do primeiro ao último byte); `nome` só entra na mensagem.
// `parar` é conferido a cada pedaço lido: com a parada pedida, lança ResumoInterrompido.
std::string resumoMd5DoArquivo(const sistema::ArquivoLeitura& aberto, const std::filesystem::path& nome,
                               std::stop_token parar = {});

}  // namespace orbe
