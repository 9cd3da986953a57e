#include "results/codigo_validacao.h"

#include "rules/resumo_md5.h"

namespace orbe {

ShortString chaveRecibo(const TboHVLConcessionaria& regras, int /*i*/,
                        const std::filesystem::path& fileName) {
    return ShortString(std::string_view(regras.MD5(fileName)).substr(0, kTamanhoCodigoValidacao));
}

ShortString chaveRecibo(const sistema::ArquivoLeitura& planilha, const std::filesystem::path& nome) {
    return ShortString(std::string_view(resumoMd5DoArquivo(planilha, nome)).substr(0, kTamanhoCodigoValidacao));
}

}  // namespace orbe
