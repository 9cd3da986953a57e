// As regras de campo com textos e argumentos quaisquer: uma sequência de chamadas tirada
// da entrada. Uma regra nunca lança por causa do conteúdo da célula, responde sempre do
// mesmo jeito à mesma pergunta, e o registro diz "OK" ou começa por "Valor [".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/data_hora.h"
#include "base/erro.h"
#include "base/short_string.h"
#include "fuzz/consumidor_bytes.h"
#include "fuzz/pasta_fuzz.h"
#include "rules/boHVL_C.h"

namespace {

using orbe::ShortString;
using orbe::TboHVLConcessionaria;
using orbe::TSubVoHVL;

[[noreturn]] void achado(const char* oQue, int regra, const ShortString& campo) {
    std::fprintf(stderr, "ACHADO: %s (regra %d, campo [%.*s])\n", oQue, regra,
                 static_cast<int>(campo.size()), campo.data());
    std::abort();
}

struct Pergunta {
    int regra = 0;
    ShortString campo;
    ShortString outro;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    bool conexao = false;
};

constexpr int kRegras = 16;

TSubVoHVL responder(const TboHVLConcessionaria& regras, const Pergunta& p) {
    switch (p.regra) {
        case 0: return regras.validaNotaHVL(p.campo, p.a, p.b, p.conexao);
        case 1: return regras.validaTipoVooHVL(p.campo);
        case 2: return regras.validaSexoHVL(p.campo);
        case 3: return regras.validaIdadeHVL(p.campo);
        case 4: return regras.validaEscolaridadeHVL(p.campo);
        case 5: return regras.validaTipoAcessoHVL(p.campo);
        case 6: return regras.validaNotaGeralHVL(p.campo);
        case 7: return regras.validaQtEmbarqueHVL(p.campo);
        case 8: return regras.validaNumeroVoo(p.campo);
        case 9: return regras.validaAeroportoHVL(p.campo, p.outro);
        case 10: return regras.validaEmpresaHVL(p.campo);
        case 11: return regras.validaDataHVL(p.campo, p.outro);
        case 12: return regras.validaHoraHVL(p.campo);
        case 13: return regras.validaLocalEntrevistaHVL(p.campo);
        case 14: return regras.validaNomeHVL(p.campo, p.a);
        default: return regras.validaConexaoPax(p.campo);
    }
}

void conferir(const TboHVLConcessionaria& regras, const Pergunta& p) {
    TSubVoHVL r = responder(regras, p);
    if (r.getSucesso() && r.getMensagem() != "OK") achado("aceitou com mensagem diferente de OK", p.regra, p.campo);
    if (!r.getSucesso() && r.getMensagem().view().substr(0, 7) != "Valor [")
        achado("recusa sem \"Valor [\"", p.regra, p.campo);
    TSubVoHVL de_novo = responder(regras, p);
    if (de_novo.getSucesso() != r.getSucesso() || de_novo.getMensagem() != r.getMensagem() ||
        de_novo.getValor() != r.getValor() || de_novo.getDado() != r.getDado())
        achado("a mesma pergunta teve outra resposta", p.regra, p.campo);
}

void catalogos(const TboHVLConcessionaria& regras, std::uint8_t i) {
    (void)regras.itensNotaI(i);
    (void)regras.itensNotaII(i);
    (void)regras.itensNotaIII(i);
    (void)regras.itensNotaIV(i);
    (void)regras.itensNotaV(i);
    (void)regras.itensNotaVI(i);
    (void)regras.itensNotaVII(i);
}

void conexao(const TboHVLConcessionaria& regras, const Pergunta& p) {
    try {
        (void)regras.conexaoNota(p.campo, p.a, p.b, p.conexao);
    } catch (const orbe::Erro&) {
        // Conversão recusada num item de conexão: é o que o laço mostra como erro.
    }
}

// As listas ficam fixas durante a corrida inteira: montá-las a cada entrada custaria mais
// que as regras (a vigia de arquivos demora a fechar), e as regras não guardam estado.
struct RegrasDaCorrida {
    orbe::fuzz::PastaFuzz pasta;
    TboHVLConcessionaria regras;
    RegrasDaCorrida() : regras(prepararListas(pasta), orbe::Data{2020, 4, 5}) {}
    static std::filesystem::path prepararListas(const orbe::fuzz::PastaFuzz& pasta) {
        pasta.gravar("vrt1.dll", "TAM\r\nGLO\r\nazu\r\n");
        pasta.gravar("vrt2.dll", "SP\r\n RJ \r\n");
        pasta.gravar("vrt3.dll", "ARG\r\nBRA\r\n");
        return pasta.caminho();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const RegrasDaCorrida corrida;
    const TboHVLConcessionaria& regras = corrida.regras;
    orbe::fuzz::ConsumidorBytes entrada(dados, tamanho);
    for (int chamadas = 0; chamadas < 64 && !entrada.vazio(); ++chamadas) {
        Pergunta p;
        std::uint8_t escolha = entrada.byte();
        p.regra = escolha % (kRegras + 2);
        p.a = entrada.byte();
        p.b = entrada.byte();
        p.conexao = entrada.logico();
        p.campo = entrada.texto();
        p.outro = entrada.texto(16);
        if (p.regra < kRegras) {
            conferir(regras, p);
        } else if (p.regra == kRegras) {
            catalogos(regras, p.a);
        } else {
            conexao(regras, p);
        }
    }
    return 0;
}
