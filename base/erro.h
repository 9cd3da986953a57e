#pragma once
// Erro que encerra um comando: leva a mensagem para o usuário, em português, em UTF-8.

#include <stdexcept>
#include <string>

namespace orbe {

class Erro : public std::runtime_error {
public:
    explicit Erro(const std::string& mensagemUtf8) : std::runtime_error(mensagemUtf8) {}
};

}  // namespace orbe
