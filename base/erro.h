#pragma once
// Erro que encerra um comando: leva a mensagem para o usuário, em português, em UTF-8.

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace orbe {

class Erro : public std::runtime_error {
public:
    explicit Erro(const std::string& mensagemUtf8) : std::runtime_error(mensagemUtf8) {}
};

// A mensagem de uma exceção para a caixa de erro: a falta de memória em português (nunca o
// "std::bad_alloc" da biblioteca), as outras pelo próprio texto.
inline std::string mensagemDaExcecao(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "Memória insuficiente para concluir a operação: feche outros programas e tente de novo.";
    return e.what();
}

}  // namespace orbe
