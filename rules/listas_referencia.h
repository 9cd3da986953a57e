#pragma once
// As três listas de referência da pasta do programa: empresas aéreas (vrt1.dll),
// unidades da federação (vrt2.dll) e países (vrt3.dll).

#include <array>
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

    // Confere agora se algo mudou e relê o que mudou; a partir daí, só quando chamada de
    // novo: as consultas entre duas chamadas não tocam o sistema nem mudam as listas, e podem
    // vir de várias threads (um bloco de linhas de pesquisa por chamada, com nenhuma consulta
    // em curso durante ela).
    void conferirPorBloco();
    // Verdadeiro se o próximo conferirPorBloco() vai reler alguma lista. Só olha a vigia e o
    // disco: pode ser chamada com consultas em curso (da thread que chama conferirPorBloco).
    bool precisaReler();

private:
    ListaCodigos& daLista(ListaReferencia lista);
    void conferirMudancas();
    std::array<ListaCodigos*, 3> listas() { return {&empresas_, &unidades_, &paises_}; }

    sistema::VigiaArquivos vigia_;  // antes das listas: nenhuma mudança escapa
    ListaCodigos empresas_;
    ListaCodigos unidades_;
    ListaCodigos paises_;
    bool porBloco_ = false;
    std::array<bool, 3> reler_{};  // por lista, na ordem de listas()
};

}  // namespace orbe
