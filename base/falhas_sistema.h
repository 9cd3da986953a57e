#pragma once
// O vocabulário das falhas do sistema: cada motivo em português e as frases que nomeiam o
// arquivo. Portátil: cada implementação de base/sistema.h devolve os seus erros como
// std::errc ou FalhaArquivo, e todo texto para o usuário sai daqui.

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

namespace orbe::sistema {

// O que o sistema operacional não nomeia por um código próprio (ou nomeia de forma vaga).
enum class FalhaArquivo {
    somenteLeitura = 1,  // o arquivo foi marcado só para leitura
    protegido,           // o arquivo não aceita alteração nem quem tem permissão (atributo imutável)
    pastaSemGravacao,    // a pasta não aceita arquivos novos
    emUso,               // outro programa tem o arquivo aberto ou travado
    soquete,             // o caminho é um soquete
    canal,               // o caminho é um canal com nome (FIFO)
    dispositivo,         // o caminho é um dispositivo ou outro objeto que não é arquivo comum
    travado,             // a trava exclusiva já é de outro
    temporarioTrocado,   // o nome do temporário passou a levar a outro arquivo no meio da gravação
};

const std::error_category& categoriaFalhaArquivo();
std::error_code make_error_code(FalhaArquivo falha);

// Motivo de uma falha do sistema, em português (UTF-8), sem ponto final.
std::string motivoEmPortugues(std::error_code erro);

// O caminho como aparece nas mensagens (UTF-8).
std::string caminhoParaMensagem(const std::filesystem::path& caminho);

// "Não foi possível gravar o arquivo "X": motivo." e o mesmo para ler.
std::string mensagemFalhaGravacao(const std::filesystem::path& caminho, std::error_code erro);
std::string mensagemFalhaLeitura(const std::filesystem::path& caminho, std::error_code erro);

}  // namespace orbe::sistema

template <>
struct std::is_error_code_enum<orbe::sistema::FalhaArquivo> : std::true_type {};
