#pragma once
// As três listas de referência da pasta do programa: empresas aéreas (vrt1.dll),
// unidades da federação (vrt2.dll) e países (vrt3.dll).

#include <filesystem>
#include <string_view>

#include "base/sistema.h"
#include "rules/lista_codigos.h"

namespace orbe {

enum class ListaReferencia { Empresas, UnidadesFederacao, Paises };

class ListasReferencia {
public:
    explicit ListasReferencia(const std::filesystem::path& pastaPrograma);

    // Ver ListaCodigos::procurar. Sem mudança na pasta, a consulta não toca o disco;
    // uma edição vale a partir da consulta seguinte.
    ResultadoConsulta procurar(ListaReferencia lista, std::string_view codigo);

    // Confere agora se algo mudou e, a partir daí, só quando chamada de novo: as consultas
    // entre duas chamadas não tocam o sistema (uma linha de pesquisa inteira por chamada).
    void conferirPorEtapa();

private:
    ListaCodigos& daLista(ListaReferencia lista);
    void conferirMudancas();

    sistema::VigiaArquivos vigia_;  // antes das listas: nenhuma mudança escapa
    ListaCodigos empresas_;
    ListaCodigos unidades_;
    ListaCodigos paises_;
    bool porEtapa_ = false;
};

}  // namespace orbe
