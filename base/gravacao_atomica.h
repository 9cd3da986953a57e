#pragma once
// Toda gravação de arquivo do sistema passa por aqui (arquivo de críticas, relatório, cópias
// CSV, exportação, vrt.dll, logotipo): o arquivo fica inteiro ou não muda.
// Os bytes vão para um temporário ao lado do destino, com um nome que o programa reconhece;
// concluir() força-os ao disco, põe o temporário no lugar do destino e força a pasta.
// Um destino que não aceita gravação (pasta, somente leitura, protegido, não é arquivo comum)
// é recusado antes, e nada muda no disco.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/sistema.h"

namespace orbe {

struct OpcoesGravacao {
    // Recusa também um destino que outro programa tem aberto (planilha, exportação).
    bool recusarEmUso = false;
    // Vê cada chamada ao sistema da gravação (nulo: nenhuma sonda).
    sistema::Sonda* sonda = nullptr;
};

class GravacaoAtomica {
public:
    using Opcoes = OpcoesGravacao;

    // Confere o destino e cria o temporário; lança orbe::Erro nomeando o destino e o motivo.
    explicit GravacaoAtomica(std::filesystem::path destino, Opcoes opcoes = {});
    // Sem concluir(), apaga o temporário; o destino fica como estava.
    ~GravacaoAtomica();
    GravacaoAtomica(const GravacaoAtomica&) = delete;
    GravacaoAtomica& operator=(const GravacaoAtomica&) = delete;

    // Acrescenta bytes (guardados em blocos antes de ir ao disco); lança orbe::Erro.
    void escrever(std::string_view bytes);
    // Lê de volta até `tamanho` bytes já escritos a partir de `posicao`; devolve quantos leu.
    std::size_t lerDeVolta(std::uint64_t posicao, char* destino, std::size_t tamanho);
    // Quantos bytes já foram escritos.
    std::uint64_t tamanho() const { return tamanho_; }

    // O temporário, para uma biblioteca que grava pelo nome: ela pode reescrevê-lo inteiro (no
    // Windows ele deixa de ser oculto para isso); lança orbe::Erro.
    const std::filesystem::path& caminhoTemporario();
    const std::filesystem::path& destino() const { return destino_; }

    // Confere o destino de novo (pode ter mudado durante a gravação) e o substitui; lança
    // orbe::Erro, e o destino fica como estava.
    void concluir();

private:
    void descarregar();
    [[noreturn]] void falhar(std::error_code erro) const;

    std::filesystem::path destino_;
    Opcoes opcoes_;
    std::optional<sistema::ArquivoTemporario> temporario_;
    std::string pendente_;
    std::uint64_t tamanho_ = 0;
    bool concluida_ = false;
};

// Lança orbe::Erro (como a gravação lançaria) quando o destino não aceita a gravação.
void conferirDestinoGravavel(const std::filesystem::path& destino, OpcoesGravacao opcoes = {});

// Apaga da pasta os temporários deixados por gravações que já não existem (um programa
// morto no meio); os de gravações vivas, de qualquer processo, ficam. Devolve quantos apagou.
int removerTemporariosAbandonados(const std::filesystem::path& pasta, sistema::Sonda* sonda = nullptr);
// O mesmo numa pasta que não é do programa (a de uma planilha marcada): só os temporários do
// nome de agora cujo destino termina em `terminacao` (".xlsx"), nenhum dos nomes antigos.
int removerTemporariosAbandonados(const std::filesystem::path& pasta, std::string_view terminacao);

}  // namespace orbe
