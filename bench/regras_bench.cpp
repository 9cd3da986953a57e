// Custo de cada regra de campo em textos típicos de célula, com as consultas às listas.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/short_string.h"
#include "rules/boHVL_C.h"

namespace {

using orbe::ShortString;
using orbe::TboHVLConcessionaria;

// Pasta do programa com listas de tamanho realista (~100 empresas, 27 UFs, ~200 países).
class PastaComListas {
public:
    PastaComListas() {
        std::string modelo = (std::filesystem::temp_directory_path() / "orbe-bench-XXXXXX").string();
        if (char* criada = ::mkdtemp(modelo.data())) caminho_ = criada;
        std::string empresas;
        for (int k = 0; k < 100; ++k) {
            empresas += static_cast<char>('A' + k % 26);
            empresas += static_cast<char>('A' + (k / 26) % 26);
            empresas += static_cast<char>('0' + k % 10);
            empresas += " Empresa Aerea de Exemplo\r\n";
        }
        empresas += "GLO Gol Linhas Aereas\r\n";
        gravar("vrt1.dll", empresas);
        std::string ufs;
        for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",
                               "PA", "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE",
                               "TO"}) {
            ufs += std::string(uf) + " Unidade\r\n";
        }
        gravar("vrt2.dll", ufs);
        std::string paises;
        for (int k = 0; k < 200; ++k) {
            paises += static_cast<char>('A' + k % 26);
            paises += static_cast<char>('A' + (k / 26) % 26);
            paises += 'X';
            paises += " Pais\r\n";
        }
        paises += "ARG Argentina\r\n";
        gravar("vrt3.dll", paises);
    }
    ~PastaComListas() {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaComListas(const PastaComListas&) = delete;
    PastaComListas& operator=(const PastaComListas&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }

private:
    void gravar(const std::string& nome, const std::string& bytes) {
        std::ofstream(caminho_ / nome, std::ios::binary) << bytes;
    }
    std::filesystem::path caminho_;
};

template <typename Regra>
void medir(benchmark::State& estado, Regra regra) {
    PastaComListas pasta;
    TboHVLConcessionaria regras(pasta.caminho(), orbe::Data{2020, 3, 20});
    for (auto _ : estado) {
        auto r = regra(regras);
        benchmark::DoNotOptimize(r);
    }
}

#define ORBE_BENCH_REGRA(nome, expressao)                                                        \
    void nome(benchmark::State& estado) {                                                        \
        medir(estado, [](const TboHVLConcessionaria& regras) { return expressao; });            \
    }                                                                                            \
    BENCHMARK(nome)

ORBE_BENCH_REGRA(NotaAceita, regras.validaNotaHVL(ShortString("4"), 1, 5, false));
ORBE_BENCH_REGRA(NotaDeConexaoRecusada, regras.validaNotaHVL(ShortString("3"), 1, 5, true));
ORBE_BENCH_REGRA(NotaIlegivelEmItemDeConexao, regras.validaNotaHVL(ShortString("x"), 1, 5, false));
ORBE_BENCH_REGRA(NotaVazia, regras.validaNotaHVL(ShortString(""), 8, 4, true));
ORBE_BENCH_REGRA(TipoVoo, regras.validaTipoVooHVL(ShortString("D")));
ORBE_BENCH_REGRA(Sexo, regras.validaSexoHVL(ShortString("f")));
ORBE_BENCH_REGRA(Idade, regras.validaIdadeHVL(ShortString("4")));
ORBE_BENCH_REGRA(Escolaridade, regras.validaEscolaridadeHVL(ShortString("5")));
ORBE_BENCH_REGRA(TipoAcesso, regras.validaTipoAcessoHVL(ShortString("2")));
ORBE_BENCH_REGRA(NotaGeral, regras.validaNotaGeralHVL(ShortString("9")));
ORBE_BENCH_REGRA(QtEmbarque, regras.validaQtEmbarqueHVL(ShortString("1")));
ORBE_BENCH_REGRA(NumeroVoo, regras.validaNumeroVoo(ShortString("3456")));
ORBE_BENCH_REGRA(Aeroporto, regras.validaAeroportoHVL(ShortString("sbgr"), ShortString("SBGR")));
ORBE_BENCH_REGRA(EmpresaNaLista, regras.validaEmpresaHVL(ShortString("glo")));
ORBE_BENCH_REGRA(EmpresaForaDaLista, regras.validaEmpresaHVL(ShortString("ZZZ")));
ORBE_BENCH_REGRA(Data, regras.validaDataHVL(ShortString("15/03/2020"), ShortString("032020")));
ORBE_BENCH_REGRA(DataNd, regras.validaDataHVL(ShortString("nd"), ShortString("032020")));
ORBE_BENCH_REGRA(HoraTexto, regras.validaHoraHVL(ShortString("10:30:00")));
ORBE_BENCH_REGRA(HoraNumero, regras.validaHoraHVL(ShortString("0,4375")));
ORBE_BENCH_REGRA(LocalEntrevista, regras.validaLocalEntrevistaHVL(ShortString("Sala de embarque")));
ORBE_BENCH_REGRA(NomePesquisador, regras.validaNomeHVL(ShortString("Maria da Silva"), 1));
ORBE_BENCH_REGRA(NomePassageiro, regras.validaNomeHVL(ShortString("Jose de Souza Pereira"), 2));
ORBE_BENCH_REGRA(DestinoUf, regras.validaNomeHVL(ShortString("sp"), 4));
ORBE_BENCH_REGRA(DestinoPais, regras.validaNomeHVL(ShortString("ARG"), 4));
ORBE_BENCH_REGRA(ConexaoPax, regras.validaConexaoPax(ShortString("n")));

}  // namespace

BENCHMARK_MAIN();
