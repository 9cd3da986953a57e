#pragma once
// Uma lista de referência (arquivo de texto, um código por linha) guardada como conjunto
// de códigos. Marcada para conferência, a próxima consulta olha o arquivo e o relê só se
// mudou (tamanho, hora em ns, inode); quem marca é quem vigia a pasta.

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

    // Compara com caixa. Arquivo ausente: ListaAusente.
    // Arquivo que existe e não se lê: lança orbe::Erro com o nome e o motivo, e a
    // consulta seguinte tenta de novo.
    ResultadoConsulta procurar(std::string_view codigo);

    // O arquivo pode ter mudado: a próxima consulta confere.
    void marcarParaConferir() { conferir_ = true; }
    bool marcadaParaConferir() const { return conferir_; }

    const std::filesystem::path& arquivo() const { return arquivo_; }

private:
    void conferirArquivo();
    void carregar(const sistema::Identidade& identidade);

    std::filesystem::path arquivo_;
    FormaCodigo forma_;
    bool conferir_ = true;
    bool ausente_ = true;
    std::optional<sistema::Identidade> carregada_;
    std::unordered_set<std::uint32_t> codigos_;
};

}  // namespace orbe
