#pragma once
// Roda uma tarefa ou um programa num processo filho, com limites de CPU e de memória, e
// mede o que ele gastou (getrusage via wait4). Um leitor que trave ou estoure a memória
// derruba só o filho, e o teste vê o porquê.

#include <functional>
#include <string>
#include <vector>

namespace orbe::teste {

struct LimitesFilho {
    int segundosCpu = 2;           // RLIMIT_CPU: passou, o filho recebe SIGXCPU
    long megabytesEndereco = 0;    // RLIMIT_AS acima do que o filho herdou; 0 = sem limite
    int segundosParede = 60;       // alarme: um filho parado à espera não prende o teste
};

struct ResultadoFilho {
    bool saiuNormalmente = false;
    int codigoSaida = -1;
    int sinal = 0;
    double segundosCpu = 0;
    long memoriaMaximaKiB = 0;     // ru_maxrss
    std::string relato;            // o que a tarefa devolveu (rodarTarefa)
    std::string saida;             // stdout (rodarPrograma)
    std::string erros;             // stderr (rodarPrograma)

    std::string descricao() const;
};

// A tarefa roda no filho; o texto que devolve volta em `relato`. Uma exceção que escape
// vira relato "EXCECAO: ..." e código de saída 3.
ResultadoFilho rodarTarefa(const std::function<std::string()>& tarefa, const LimitesFilho& limites);

// argv[0] é o caminho do programa; a entrada padrão é /dev/null.
ResultadoFilho rodarPrograma(const std::vector<std::string>& argv, const LimitesFilho& limites);

// Sob AddressSanitizer a memória virtual e a residente não dizem nada (sombra, quarentena)
// e o código instrumentado é várias vezes mais lento.
bool comSanitizadores();

}  // namespace orbe::teste
