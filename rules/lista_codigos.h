#pragma once
// Uma lista de referência (arquivo de texto, um código por linha) guardada como conjunto
// de códigos. Marcada para conferência, a próxima consulta olha o arquivo e o relê só se
// mudou (tamanho, hora em ns, inode); quem marca é quem vigia a pasta.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

    // Confere já, se marcada; um arquivo que não se lê fica marcado e o motivo guardado, que
    // consultar() lança. Depois disso consultar() não toca o disco nem muda o objeto: várias
    // threads podem consultar ao mesmo tempo.
    void atualizar();
    ResultadoConsulta consultar(std::string_view codigo) const;
    bool marcadaParaConferir() const { return conferir_; }
    bool presente() const { return !ausente_; }
    // O arquivo no disco não é o carregado (só olha; não muda o objeto).
    bool mudouNoDisco() const;

    const std::filesystem::path& arquivo() const { return arquivo_; }

private:
    void conferirArquivo();
    void carregar(const sistema::Identidade& identidade);

    std::filesystem::path arquivo_;
    FormaCodigo forma_;
    bool conferir_ = true;
    bool ausente_ = true;
    std::optional<sistema::Identidade> carregada_;
    std::string falhaLeitura_;  // o erro da última atualizar(), vazio se leu
    std::unordered_set<std::uint32_t> codigos_;
};

}  // namespace orbe
