#include "rules/boHVL_C.h"

#include <utility>

#include "base/sistema.h"
#include "rules/catalogos_itens.h"
#include "rules/listas_referencia.h"
#include "rules/resumo_md5.h"

namespace orbe {

TboHVLConcessionaria::TboHVLConcessionaria(std::filesystem::path pastaPrograma, Data hoje)
    : pasta_(std::move(pastaPrograma)),
      hoje_(hoje),
      listas_(std::make_unique<ListasReferencia>(pasta_)) {}

TboHVLConcessionaria::~TboHVLConcessionaria() = default;

void TboHVLConcessionaria::novoBloco() const { listas_->conferirPorBloco(); }
bool TboHVLConcessionaria::listasPrecisamReler() const { return listas_->precisaReler(); }

ShortString TboHVLConcessionaria::itensNotaI(std::uint8_t i) const { return itensNota(1, i); }
ShortString TboHVLConcessionaria::itensNotaII(std::uint8_t i) const { return itensNota(2, i); }
ShortString TboHVLConcessionaria::itensNotaIII(std::uint8_t i) const { return itensNota(3, i); }
ShortString TboHVLConcessionaria::itensNotaIV(std::uint8_t i) const { return itensNota(4, i); }
ShortString TboHVLConcessionaria::itensNotaV(std::uint8_t i) const { return itensNota(5, i); }
ShortString TboHVLConcessionaria::itensNotaVI(std::uint8_t i) const { return itensNota(6, i); }
ShortString TboHVLConcessionaria::itensNotaVII(std::uint8_t i) const { return itensNota(7, i); }

std::string TboHVLConcessionaria::MD5(const std::filesystem::path& filename) const {
    return resumoMd5DoArquivo(filename);
}

bool TboHVLConcessionaria::IsOpen(const std::filesystem::path& fname) const {
    return sistema::arquivoEmUso(fname);
}

sistema::UsoArquivo TboHVLConcessionaria::usoDoArquivo(const std::filesystem::path& fname) const {
    return sistema::usoDoArquivo(fname);
}

}  // namespace orbe
