// O leitor do arquivo de críticas (preencherGrid): o arquivo inteiro vem da entrada; o
// primeiro byte escolhe se o código do aeroporto e o mês também vêm dela.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/arquivo_texto.h"
#include "base/erro.h"
#include "base/nomes_arquivos.h"
#include "fuzz/consumidor_bytes.h"
#include "fuzz/pasta_fuzz.h"
#include "results/arquivo_criticas.h"
#include "results/grade_resultados.h"

namespace {

// Uma grade com marcas em todas as células, para ver se um erro a deixou como estava.
orbe::GradeResultados gradeMarcada() {
    orbe::GradeResultados grade;
    grade.definirQuantidadeLinhas(3);
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < orbe::GradeResultados::kColunas; ++c)
            grade.definirCelula(l, c, "marca" + std::to_string(l) + std::to_string(c));
    return grade;
}

bool iguais(const orbe::GradeResultados& a, const orbe::GradeResultados& b) {
    if (a.quantidadeLinhas() != b.quantidadeLinhas()) return false;
    for (int l = 0; l < a.quantidadeLinhas(); ++l)
        for (int c = 0; c < orbe::GradeResultados::kColunas; ++c)
            if (a.celula(l, c) != b.celula(l, c)) return false;
    return true;
}

[[noreturn]] void achado(const char* oQue) {
    std::fprintf(stderr, "ACHADO: %s\n", oQue);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orbe::fuzz::ConsumidorBytes entrada(dados, tamanho);
    std::string codigo = "SBXX";
    std::string mes = "03/2020";
    if (entrada.logico()) {
        codigo = std::string(entrada.texto(8));
        mes = std::string(entrada.texto(10));
    }
    orbe::fuzz::PastaDaEntrada pasta;
    std::string_view conteudo = entrada.resto();
    try {
        pasta.gravar(orbe::nomes::arquivoCriticas(pasta.caminho(), codigo, orbe::MesReferencia(mes)).filename().string(), conteudo);
    } catch (const orbe::Erro&) {
        // Código ou mês impróprio: o leitor tem de recusar do mesmo jeito, logo abaixo.
    }

    orbe::GradeResultados grade = gradeMarcada();
    const orbe::GradeResultados antes = grade;
    try {
        bool preencheu = orbe::preencherGrid(grade, pasta.caminho(), codigo, orbe::MesReferencia(mes));
        if (!preencheu && !iguais(grade, antes)) achado("preencherGrid devolveu falso e mudou a grade");
        if (preencheu) {
            if (grade.quantidadeLinhas() < 2) achado("grade preenchida com menos de duas linhas");
            for (int l = 1; l < grade.quantidadeLinhas(); ++l)
                if (l > 1 && grade.celula(l, 0).empty()) achado("linha de crítica sem número de ordem");
            // A leitura pelo índice dá a mesma grade que escrever cada texto lido inteiro.
            orbe::GradeResultados escrita = antes;
            const auto caminho = orbe::nomes::arquivoCriticas(pasta.caminho(), codigo, orbe::MesReferencia(mes));
            orbe::preencherGradeDeLinhas(escrita, orbe::lerArquivoTexto(caminho).linhas, caminho);
            if (!iguais(grade, escrita)) achado("grade pelo índice diferente da escrita texto a texto");
        }
    } catch (const orbe::Erro&) {
        if (!iguais(grade, antes)) achado("erro de leitura deixou a grade mudada");
    }
    return 0;
}
