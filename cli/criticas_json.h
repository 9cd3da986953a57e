#pragma once
// A lista "criticas" do documento JSON de orbe-validar, montada enquanto a execução anda: cada
// crítica vira texto JSON num trabalhador próprio e vai para um temporário anônimo (TMPDIR);
// no fim o temporário passa à saída padrão pelo núcleo, sem voltar a passar pelo programa.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/erro.h"
#include "base/temporario_anonimo.h"
#include "run/observador_execucao.h"

namespace orbe {

// Uma falha depois que o documento começou a sair: ele ficou incompleto na saída.
struct JsonIncompleto : Erro {
    using Erro::Erro;
};

// Um texto windows-1252 como cadeia JSON, igual ao que a biblioteca JSON escreve (UTF-8, só
// aspas, barra invertida e controles escapados).
void acrescentarCadeiaJson(std::string& saida, std::string_view win1252);

// Uma crítica como objeto JSON ({"linha":…,"celula":…,"campo":…,…}).
void acrescentarCriticaJson(std::string& saida, const CriticaObservada& critica);

class CriticasEmJson : public ObservadorExecucao {
public:
    // `seguinte` acompanha a execução também (a contagem por campo, a planilha marcada): cada
    // chamada passa a ele primeiro. Lança orbe::Erro quando o temporário não pode ser criado.
    explicit CriticasEmJson(ObservadorExecucao& seguinte);
    // Com o temporário dado (os testes dão um que falha).
    CriticasEmJson(ObservadorExecucao& seguinte, sistema::ArquivoC temporario);
    ~CriticasEmJson() override;
    CriticasEmJson(const CriticasEmJson&) = delete;
    CriticasEmJson& operator=(const CriticasEmJson&) = delete;

    void critica(const CriticaObservada& critica) override;
    void antesDeGravar() override;
    void concluida(const ConclusaoExecucao& conclusao) override;

    // Espera o trabalhador terminar as críticas já recebidas. Lança orbe::Erro quando o
    // temporário falhou: ainda antes do primeiro byte do documento.
    void terminar();

    // A lista, de "[" a "]": as críticas do cabeçalho e depois as outras, em ordem de linha
    // (a do arquivo de críticas), uma por linha do documento. Depois de terminar(). Lança
    // JsonIncompleto quando a leitura do temporário falha; uma saída que não aceita os bytes
    // fica com badbit, como ficaria com o operador <<.
    void escrever(std::ostream& saida);

private:
    void entregarLote();
    void trabalhar();
    void codificarLote(const std::string& lote);
    void gravarBloco();
    void copiarTemporario(std::ostream& saida, std::uint64_t inicio);

    ObservadorExecucao& seguinte_;
    sistema::ArquivoC temporario_;
    std::vector<std::string> cabecalho_;  // as da linha 1, já em JSON: poucas, na memória
    std::int64_t noTemporario_ = 0;
    std::string lote_;  // as críticas ainda cruas, até formar um lote para o trabalhador

    // Entre a execução e o trabalhador: lotes crus, no máximo kLotesNaFila (a memória não
    // cresce com as críticas), e os já lidos, para reaproveitar.
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::string> fila_;
    std::vector<std::string> livres_;
    bool fim_ = false;

    // Só do trabalhador até terminar().
    std::string bloco_;
    std::string falha_;  // UTF-8; não vazia: o temporário falhou
    std::thread trabalhador_;
    bool terminado_ = false;
};

}  // namespace orbe
