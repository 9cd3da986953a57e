#pragma once
// A sonda: quem a entrega à camada do sistema (base/sistema.h) é avisado antes de cada chamada
// ao sistema operacional que importa para não perder dados (abrir, ler, criar, gravar, forçar ao
// disco, trocar pelo nome, forçar a pasta, apagar, consultar, listar, travar) e pode fazê-la
// falhar com o erro que quiser, como se o sistema o tivesse dado. Sem sonda (nulo), nada muda.
// Os testes a usam para registrar a ordem das chamadas e simular disco cheio, erro de E/S,
// acesso negado ou arquivo preso por outro programa em qualquer sistema, sem montagens nem root.

#include <filesystem>
#include <system_error>

namespace orbe::sistema {

enum class Operacao {
    abrir,             // abrir um arquivo existente para ler
    ler,               // ler bytes de um arquivo aberto
    criar,             // criar um arquivo novo (temporário, trava, reserva de nome)
    escrever,          // gravar bytes num arquivo aberto
    forcar,            // forçar ao disco os bytes de um arquivo (fsync, FlushFileBuffers)
    renomear,          // pôr um arquivo no lugar de outro pelo nome
    sincronizarPasta,  // forçar ao disco a entrada da pasta (fsync da pasta; no Windows, a troca
                       // com MOVEFILE_WRITE_THROUGH)
    apagar,
    consultar,         // tipo, tamanho, hora ou identidade de um caminho
    listar,            // os nomes de uma pasta
    travar,            // tomar uma trava
};

class Sonda {
public:
    virtual ~Sonda() = default;
    // Antes da chamada `operacao` sobre `caminho`: {} deixa a chamada seguir; um erro a faz
    // falhar com ele, sem chegar ao sistema.
    virtual std::error_code antes(Operacao operacao, const std::filesystem::path& caminho) = 0;
};

// O que a camada faz antes de cada chamada: pergunta à sonda, se houver.
inline std::error_code sondar(Sonda* sonda, Operacao operacao, const std::filesystem::path& caminho) {
    return sonda ? sonda->antes(operacao, caminho) : std::error_code{};
}

// A chamada ao sistema e o aviso à sonda numa só instrução: tirar uma é tirar o outro, e a
// ordem que a sonda registra é a das chamadas feitas. `chamada()` devolve o erro do sistema.
template <typename Chamada>
std::error_code pelaSonda(Sonda* sonda, Operacao operacao, const std::filesystem::path& caminho, Chamada&& chamada) {
    if (const auto falha = sondar(sonda, operacao, caminho)) return falha;
    return chamada();
}

}  // namespace orbe::sistema
