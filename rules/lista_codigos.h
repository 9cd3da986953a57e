#pragma once
// Uma lista de referência (arquivo de texto, um código por linha) guardada como conjunto
// de códigos. O arquivo é relido só quando muda (tamanho, hora em ns, inode), assim uma
// edição vale a partir da próxima consulta sem reler o arquivo a cada linha da planilha.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "base/sistema.h"

namespace orbe {

enum class ResultadoConsulta { Encontrado, NaoEncontrado, ListaAusente };

enum class FormaCodigo {
    Exata,    // os três primeiros caracteres da linha, como estão
    Aparada,  // os três primeiros caracteres, sem brancos e controles nas pontas
};

class ListaCodigos {
public:
    ListaCodigos(std::filesystem::path arquivo, FormaCodigo forma);

    // Compara com caixa. Arquivo ausente: ListaAusente (procura de novo na próxima vez).
    // Arquivo que existe e não se lê: lança orbe::Erro com o nome e o motivo.
    ResultadoConsulta procurar(std::string_view codigo);

    const std::filesystem::path& arquivo() const { return arquivo_; }

private:
    void carregar(const sistema::Identidade& identidade);

    std::filesystem::path arquivo_;
    FormaCodigo forma_;
    std::optional<sistema::Identidade> carregada_;
    std::unordered_set<std::uint32_t> codigos_;
};

}  // namespace orbe
