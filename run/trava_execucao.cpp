#include "run/trava_execucao.h"

#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/nomes_arquivos.h"

namespace orbe {

std::optional<sistema::TravaExclusiva> travarAeroportoEMes(const std::filesystem::path& arquivoCriticas,
                                                          std::string_view codigoAeroporto,
                                                          const MesReferencia& mes) {
    const auto arquivo = nomes::travaExecucao(arquivoCriticas);
    std::error_code erro;
    sistema::TravaExclusiva trava(arquivo, erro);
    if (!erro) return trava;
    if (erro == sistema::FalhaArquivo::travado)
        throw Erro("Outra validação do aeroporto " + utf8DeWin1252(codigoAeroporto) + " para " +
                   utf8DeWin1252(mes.texto()) + " está em andamento nesta pasta do programa (arquivo de críticas \"" +
                   sistema::caminhoParaMensagem(arquivoCriticas) + "\"). Espere ela terminar e valide de novo.");
    using std::errc;
    if (erro == errc::read_only_file_system || erro == errc::permission_denied ||
        erro == errc::operation_not_permitted || erro == errc::no_space_on_device)
        return std::nullopt;
    throw Erro(sistema::mensagemFalhaGravacao(arquivo, erro));
}

int removerSobrasDeExecucoes(const std::filesystem::path& pastaPrograma) {
    int removidos = removerTemporariosAbandonados(pastaPrograma);
    std::vector<std::filesystem::path> itens, travas;
    (void)sistema::listarPasta(pastaPrograma, itens);
    for (const auto& item : itens)
        if (nomes::ehTravaExecucao(sistema::utf8DoCaminho(item.filename()))) travas.push_back(item);
    std::error_code erro;
    // Tomar a trava de quem já morreu e soltá-la apaga o arquivo; a de uma execução viva não vem.
    for (const auto& arquivo : travas) {
        sistema::TravaExclusiva trava(arquivo, erro);
        if (trava.tomada()) ++removidos;
    }
    return removidos;
}

}  // namespace orbe
