#pragma once
// O código de validação (o MD5 da pasta de trabalho inteira) numa thread própria, lido do
// arquivo aberto enquanto as linhas são validadas: só é pedido se a pasta sair sem críticas, e
// então já está pronto. Num núcleo só, é calculado no pedido, como sempre.

#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/sistema.h"

namespace orbe {

class CodigoEmParalelo {
public:
    // A planilha aberta vive mais que este objeto.
    CodigoEmParalelo(const sistema::ArquivoLeitura& planilha, std::filesystem::path nome, bool emParalelo);
    // Sair sem pedir o código (críticas, erro, cancelamento) para a thread e espera por ela.
    ~CodigoEmParalelo() = default;
    CodigoEmParalelo(const CodigoEmParalelo&) = delete;
    CodigoEmParalelo& operator=(const CodigoEmParalelo&) = delete;

    // Os 20 algarismos; lança o que o cálculo na hora lançaria (orbe::Erro nomeando o arquivo).
    std::string codigo();
    // O código não será pedido: a leitura para no pedaço seguinte, sem esperar o fim do arquivo.
    void desistir();

private:
    void calcular(std::stop_token parar);

    const sistema::ArquivoLeitura& planilha_;
    std::filesystem::path nome_;
    std::optional<std::string> codigo_;
    std::exception_ptr erro_;
    std::jthread thread_;  // por último: parte com o resto pronto e é esperada antes de ele sumir
};

}  // namespace orbe
