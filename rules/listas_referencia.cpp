#include "rules/listas_referencia.h"

namespace orbe {

ListasReferencia::ListasReferencia(const std::filesystem::path& pastaPrograma)
    // Na lista de empresas o código são os três primeiros caracteres exatos; nas outras
    // duas, sem os brancos das pontas (a sigla da UF tem duas letras).
    : empresas_(pastaPrograma / "vrt1.dll", FormaCodigo::Exata),
      unidades_(pastaPrograma / "vrt2.dll", FormaCodigo::Aparada),
      paises_(pastaPrograma / "vrt3.dll", FormaCodigo::Aparada) {}

ResultadoConsulta ListasReferencia::procurar(ListaReferencia lista, std::string_view codigo) {
    switch (lista) {
        case ListaReferencia::Empresas: return empresas_.procurar(codigo);
        case ListaReferencia::UnidadesFederacao: return unidades_.procurar(codigo);
        case ListaReferencia::Paises: return paises_.procurar(codigo);
    }
    return ResultadoConsulta::NaoEncontrado;
}

}  // namespace orbe
