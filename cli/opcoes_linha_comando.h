#pragma once
// A linha de comando de orbe-validar:
//   orbe-validar [--pasta DIR] [--mes MM/AAAA] [--aeroporto CODIGO] [--sobrescrever] [--abrir]
//                [--marcar SAIDA.xlsx] [--json] [--nucleos N] PLANILHA
//   orbe-validar --conferir ARQUIVO...

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbe {

struct OpcoesLinhaComando {
    std::optional<std::filesystem::path> pasta;
    std::optional<std::string> mesUtf8;        // ausente: nada digitado
    std::optional<std::string> aeroportoUtf8;  // resposta à pergunta da primeira vez
    bool sobrescrever = false;
    bool abrir = false;
    std::optional<std::filesystem::path> marcar;  // a planilha marcada a gravar (.xlsx)
    bool json = false;                            // um documento JSON no lugar das linhas
    std::optional<int> nucleos;                   // ausente: ORBE_NUCLEOS ou os da máquina
    bool ajuda = false;
    std::filesystem::path planilha;
    // --conferir: só os códigos destes arquivos, sem validação nenhuma.
    bool conferir = false;
    std::vector<std::filesystem::path> arquivosConferir;
};

// Os argumentos chegam em UTF-8 (sistema::argumentosDoPrograma).
// Lança orbe::Erro com a mensagem para o usuário quando a linha não serve.
OpcoesLinhaComando lerLinhaComando(const std::vector<std::string>& argumentos);

// Verdadeiro quando --json está entre os argumentos, mesmo numa linha que não serve: o erro
// de uso também sai em JSON.
bool pedeJson(const std::vector<std::string>& argumentos);

const char* textoUso();

}  // namespace orbe
