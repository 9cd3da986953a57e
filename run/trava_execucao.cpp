#include "run/trava_execucao.h"

#include <string>

#include "base/codigo_pagina.h"
#include "base/erro.h"

namespace orbe {

std::filesystem::path arquivoTravaExecucao(const std::filesystem::path& arquivoCriticas) {
    std::u8string nome = u8".";
    nome += arquivoCriticas.filename().u8string();
    nome += u8".trava";
    return arquivoCriticas.parent_path() / std::filesystem::path(nome);
}

std::optional<sistema::TravaExclusiva> travarAeroportoEMes(const std::filesystem::path& arquivoCriticas,
                                                          std::string_view codigoAeroporto,
                                                          std::string_view textoMes) {
    const auto arquivo = arquivoTravaExecucao(arquivoCriticas);
    std::error_code erro;
    sistema::TravaExclusiva trava(arquivo, erro);
    if (!erro) return trava;
    if (erro == sistema::FalhaArquivo::travado)
        throw Erro("Outra validação do aeroporto " + utf8DeWin1252(codigoAeroporto) + " para " +
                   utf8DeWin1252(textoMes) + " está em andamento nesta pasta do programa (arquivo de críticas \"" +
                   sistema::caminhoParaMensagem(arquivoCriticas) + "\"). Espere ela terminar e valide de novo.");
    using std::errc;
    if (erro == errc::read_only_file_system || erro == errc::permission_denied ||
        erro == errc::operation_not_permitted || erro == errc::no_space_on_device)
        return std::nullopt;
    throw Erro(sistema::mensagemFalhaGravacao(arquivo, erro));
}

}  // namespace orbe
