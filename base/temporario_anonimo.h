#pragma once
// Arquivos de trabalho sem nome na pasta temporária do usuário (TMPDIR; no Windows a de
// GetTempPath, que segue TMP e TEMP): somem ao serem fechados, ou com o processo que morre,
// e nada fica na pasta de quem recebe o resultado.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace orbe::sistema {

struct FecharArquivoC {
    void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};
using ArquivoC = std::unique_ptr<std::FILE, FecharArquivoC>;

// A pasta onde criarTemporarioAnonimo cria, para as mensagens.
std::filesystem::path pastaTemporariaDoUsuario();

// Aberto para ler e gravar, em binário; nulo com o motivo em `erro`.
ArquivoC criarTemporarioAnonimo(std::error_code& erro);

}  // namespace orbe::sistema
