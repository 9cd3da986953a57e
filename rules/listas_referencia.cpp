#include "rules/listas_referencia.h"

#include <string>

#include "base/nomes_arquivos.h"

namespace orbe {

ListasReferencia::ListasReferencia(const std::filesystem::path& pastaPrograma)
    // Na lista de empresas o código são os três primeiros caracteres exatos; nas outras
    // duas, sem os brancos das pontas (a sigla da UF tem duas letras).
    : vigia_(pastaPrograma, {std::string(nomes::nomeLista(nomes::Lista::empresas)),
                             std::string(nomes::nomeLista(nomes::Lista::unidades)),
                             std::string(nomes::nomeLista(nomes::Lista::paises))}),
      empresas_(nomes::lista(pastaPrograma, nomes::Lista::empresas), FormaCodigo::Exata),
      unidades_(nomes::lista(pastaPrograma, nomes::Lista::unidades), FormaCodigo::Aparada),
      paises_(nomes::lista(pastaPrograma, nomes::Lista::paises), FormaCodigo::Aparada) {}

void ListasReferencia::conferirMudancas() {
    if (vigia_.houveMudanca()) {
        empresas_.marcarParaConferir();
        unidades_.marcarParaConferir();
        paises_.marcarParaConferir();
    }
}

bool ListasReferencia::precisaReler() {
    const bool mudou = vigia_.houveMudanca();
    bool alguma = false;
    for (std::size_t k = 0; k < reler_.size(); ++k) {
        ListaCodigos& lista = *listas()[k];
        // As marcadas nunca foram lidas, ou não se deixaram ler: tentam de novo.
        reler_[k] = reler_[k] || lista.marcadaParaConferir() || (mudou && lista.mudouNoDisco());
        alguma = alguma || reler_[k];
    }
    return alguma;
}

void ListasReferencia::conferirPorBloco() {
    // Escrito só na primeira vez: nas seguintes as consultas dos núcleos o leem ao mesmo tempo.
    if (!porBloco_) porBloco_ = true;
    precisaReler();
    for (std::size_t k = 0; k < reler_.size(); ++k) {
        if (!reler_[k]) continue;
        reler_[k] = false;
        ListaCodigos* lista = listas()[k];
        lista->marcarParaConferir();
        lista->atualizar();
        // Vigia o próprio arquivo também: pega a edição feita por uma ligação de outra pasta.
        if (!lista->marcadaParaConferir() && lista->presente()) vigia_.vigiar(lista->arquivo());
    }
}

ResultadoConsulta ListasReferencia::procurar(ListaReferencia lista, std::string_view codigo) {
    ListaCodigos& escolhida = daLista(lista);
    if (porBloco_) return escolhida.consultar(codigo);
    conferirMudancas();
    bool conferida = escolhida.marcadaParaConferir();
    ResultadoConsulta resultado = escolhida.procurar(codigo);
    // Vigia o próprio arquivo também: pega a edição feita por uma ligação de outra pasta.
    if (conferida && resultado != ResultadoConsulta::ListaAusente) vigia_.vigiar(escolhida.arquivo());
    return resultado;
}

ListaCodigos& ListasReferencia::daLista(ListaReferencia lista) {
    switch (lista) {
        case ListaReferencia::Empresas: return empresas_;
        case ListaReferencia::UnidadesFederacao: return unidades_;
        case ListaReferencia::Paises: break;
    }
    return paises_;
}

}  // namespace orbe
