#pragma once
// As críticas de uma execução guardadas para depois dela: a contagem por campo e por tipo de
// mensagem e, quando pedido, cada crítica, num temporário anônimo, para percorrê-las na ordem
// do arquivo de críticas sem tê-las todas na memória.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sistema.h"
#include "base/temporario_anonimo.h"
#include "run/observador_execucao.h"

namespace orbe {

// Uma crítica guardada; textos em windows-1252.
struct CriticaGuardada {
    int linha = 0;
    int coluna = 0;
    std::string campo, valor, analise, data, hora, pesquisador;
};

struct Contagem {
    std::string nome;  // windows-1252
    std::int64_t quantidade = 0;
};

// O tipo de uma mensagem, para contar juntas as que só diferem no valor:
// "Valor [6] fora da faixa de nota do ITEM_8." -> "Valor […] fora da faixa de nota do ITEM_8.".
// As que não citam um valor são o próprio tipo.
std::string tipoDeMensagem(std::string_view analise);

class CriticasDaExecucao : public ObservadorExecucao {
public:
    // guardarCriticas: guarda cada crítica para percorrer(); sem ele, só as contagens.
    // Lança orbe::Erro quando o temporário não pode ser criado. Uma gravação que falhe depois
    // não atrapalha a execução: só percorrer() lança, com o motivo.
    explicit CriticasDaExecucao(bool guardarCriticas);
    ~CriticasDaExecucao() override;
    CriticasDaExecucao(const CriticasDaExecucao&) = delete;
    CriticasDaExecucao& operator=(const CriticasDaExecucao&) = delete;

    void critica(const CriticaObservada& critica) override;
    void concluida(const ConclusaoExecucao& conclusao) override;

    // Vazio enquanto a execução não concluiu.
    const std::optional<ConclusaoExecucao>& conclusao() const { return conclusao_; }
    // Tamanho e hora da planilha quando a execução concluiu (vazio se ela sumiu).
    const std::optional<sistema::Identidade>& identidadePlanilha() const { return identidade_; }

    std::int64_t quantidade() const { return quantidade_; }
    // Maior contagem primeiro; empates pelo nome.
    std::vector<Contagem> porCampo() const;
    std::vector<Contagem> porTipoMensagem() const;

    // As críticas guardadas, na ordem do arquivo de críticas: as do cabeçalho e depois as
    // outras, em ordem de linha. A crítica devolvida vale até a próxima chamada.
    class Leitor {
    public:
        const CriticaGuardada* proxima();  // nulo no fim; lança orbe::Erro se o temporário falhar

    private:
        friend class CriticasDaExecucao;
        explicit Leitor(CriticasDaExecucao& criticas);
        CriticasDaExecucao& criticas_;
        std::size_t proximaCabecalho_ = 0;
        CriticaGuardada atual_;
    };
    // Um leitor por vez; lança orbe::Erro quando as críticas não foram guardadas (ou não
    // puderam ser).
    Leitor percorrer();

private:
    void guardar(const CriticaObservada& critica);

    sistema::ArquivoC temporario_;
    std::string falhaGuardar_;  // UTF-8; não vazia: o temporário falhou e foi largado
    std::string registro_;      // o registro sendo montado, reaproveitado
    std::vector<CriticaGuardada> cabecalho_;
    // Chaves achadas pela vista, sem montar um texto por crítica: o tipo que cita um valor é
    // guardado pelo que vem depois dele ("] não esperado para sexo.").
    using Contador = std::map<std::string, std::int64_t, std::less<>>;
    Contador porCampo_;
    Contador porFimDeValor_;
    Contador porMensagem_;
    std::int64_t quantidade_ = 0;
    std::optional<ConclusaoExecucao> conclusao_;
    std::optional<sistema::Identidade> identidade_;
};

}  // namespace orbe
