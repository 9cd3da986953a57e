#pragma once
// Arquivos de trabalho sem nome na pasta temporária do usuário (TMPDIR; no Windows a de
// GetTempPath, que segue TMP e TEMP): somem ao serem fechados, ou com o processo que morre,
// e nada fica na pasta de quem recebe o resultado.

#include <cstdint>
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

// Copia o temporário, de `inicio` até o fim, para a saída padrão (que quem chama já esvaziou).
// No Linux a cópia é do núcleo (copy_file_range, senão sendfile): centenas de MB não passam
// pelo programa. {} quando tudo foi escrito; senão o erro, e `naLeitura` diz se foi ao ler o
// temporário (ou ao gravar o que faltava nele) ou ao escrever na saída.
std::error_code copiarTemporarioParaSaidaPadrao(std::FILE* temporario, std::uint64_t inicio, bool& naLeitura);

}  // namespace orbe::sistema
