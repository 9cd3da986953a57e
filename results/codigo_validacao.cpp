#include "results/codigo_validacao.h"

namespace orbe {

ShortString chaveRecibo(const TboHVLConcessionaria& regras, int /*i*/,
                        const std::filesystem::path& fileName) {
    return ShortString(std::string_view(regras.MD5(fileName)).substr(0, kTamanhoCodigoValidacao));
}

}  // namespace orbe
