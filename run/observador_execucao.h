#pragma once
// Quem quer mais que o arquivo de críticas (a planilha marcada, o JSON da linha de comando, a
// contagem por campo) acompanha a execução por este observador, sem mudar o que ela grava.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/data_hora.h"

namespace orbe {

// Uma crítica, com os textos como a execução os montou (windows-1252, antes de CR e LF virarem
// brancos no arquivo de críticas). As vistas valem só durante a chamada.
struct CriticaObservada {
    int linha = 0;   // na planilha; 1 é o cabeçalho
    int coluna = 0;  // posição no leiaute, a partir de 1
    std::string_view campo;        // como no arquivo de críticas
    std::string_view valor;        // o texto da célula, como a execução o leu
    std::string_view analise;      // a crítica
    std::string_view data, hora, pesquisador;
};

// O fim de uma execução que concluiu: arquivo de críticas e relatório gravados.
struct ConclusaoExecucao {
    std::filesystem::path planilha;
    int quantidadeLinhas = 0;    // com a do cabeçalho
    int quantidadeColunas = 0;   // do leiaute da classe
    int ierros = 0;
    std::string codigoValidacao; // só sem críticas
    std::string codigoAeroporto; // windows-1252
    std::string textoMes;        // o do MaskEdit1 ("03/2020")
    DataHora momento;            // o do arquivo de críticas
};

class ObservadorExecucao {
public:
    virtual ~ObservadorExecucao() = default;

    // Cada crítica quando é encontrada, em ordem de linha; as do cabeçalho (linha 1) podem vir
    // depois das outras (as entrevistas são validadas enquanto a contagem passa por elas). A
    // ordem do arquivo de críticas é a mesma com as da linha 1 na frente, na ordem em que
    // chegaram. Só valem se concluida() for chamada.
    virtual void critica(const CriticaObservada& critica) = 0;

    // Antes do primeiro arquivo que a execução grava, com a trava do aeroporto e mês tomada:
    // quem também vai gravar confere aqui o seu destino; um orbe::Erro encerra a execução com
    // a mensagem e nada gravado.
    virtual void antesDeGravar() {}

    // Ainda com a trava tomada: o que o observador grava aqui é da mesma execução que o arquivo
    // de críticas e o relatório. Um orbe::Erro encerra a execução com a mensagem.
    virtual void concluida(const ConclusaoExecucao& conclusao) = 0;
};

}  // namespace orbe
