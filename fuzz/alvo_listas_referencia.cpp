// Os leitores das listas de referência (vrt1.dll, vrt2.dll, vrt3.dll) e da classificação
// (vrt4.dll): o conteúdo de cada lista e os códigos procurados vêm da entrada.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "fuzz/consumidor_bytes.h"
#include "fuzz/pasta_fuzz.h"
#include "rules/listas_referencia.h"
#include "run/classificacao_aeroporto.h"

namespace {

[[noreturn]] void achado(const char* oQue) {
    std::fprintf(stderr, "ACHADO: %s\n", oQue);
    std::abort();
}

void procurarCodigos(orbe::fuzz::ConsumidorBytes& entrada, orbe::ListasReferencia& listas) {
    for (int i = 0; i < 16 && !entrada.vazio(); ++i) {
        auto lista = static_cast<orbe::ListaReferencia>(entrada.byte() % 3);
        std::string codigo(entrada.texto(8));
        try {
            auto primeira = listas.procurar(lista, codigo);
            // O arquivo não mudou: a segunda consulta vem do que ficou guardado.
            if (listas.procurar(lista, codigo) != primeira) achado("consulta repetida mudou de resposta");
        } catch (const orbe::Erro&) {
        }
    }
}

void classificar(const orbe::fuzz::PastaDaEntrada& pasta, std::string_view codigo) {
    try {
        auto texto = orbe::lerArquivoTexto(pasta.caminho() / "vrt4.dll");
        int classe = orbe::classeDoAeroporto(texto.linhas, codigo);
        if (classe < 0 || classe > 9) achado("classe fora de 0 a 9");
    } catch (const orbe::Erro&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::ConsumidorBytes entrada(dados, tamanho);
    orbe::fuzz::PastaDaEntrada pasta;
    // Um bit por lista: ausente ou com conteúdo (a ausência também é caminho do leitor).
    std::uint8_t presentes = entrada.byte();
    const char* nomes[] = {"vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"};
    for (int i = 0; i < 4; ++i) {
        std::string_view conteudo = entrada.bloco();
        if ((presentes >> i) & 1) pasta.gravar(nomes[i], conteudo);
    }
    orbe::ListasReferencia listas(pasta.caminho());
    procurarCodigos(entrada, listas);
    classificar(pasta, entrada.texto(8));

    // Uma edição da lista vale a partir da consulta seguinte.
    std::string_view novo = entrada.bloco();
    if (!novo.empty()) {
        pasta.gravar("vrt1.dll", novo);
        procurarCodigos(entrada, listas);
    }
    return 0;
}
