#include "results/arquivo_criticas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/short_string.h"

namespace orbe {

namespace {

bool soDigitos(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Mês de um ou dois algarismos, com brancos à esquerda (a máscara deixa a posição em branco).
std::optional<int> lerMes(std::string_view parte) {
    while (!parte.empty() && parte.front() == ' ') parte.remove_prefix(1);
    if (!soDigitos(parte)) return std::nullopt;
    int mes = 0;
    for (char c : parte) mes = mes * 10 + (c - '0');
    return mes;
}

[[noreturn]] void mesInvalido(std::string_view textoMes) {
    throw Erro("\"01/" + utf8DeWin1252(textoMes) +
               "\" não é uma data válida: o mês de referência deve ser mm/aaaa, como 03/2020.");
}

bool separador(char c) { return c == '/' || c == '\\' || c == '\0'; }

}  // namespace

Data primeiroDiaDoMes(std::string_view textoMes) {
    // mm/aaaa: a barra na terceira posição e os quatro algarismos do ano, como a máscara exige.
    if (textoMes.size() != 7 || textoMes[2] != '/') mesInvalido(textoMes);
    std::string_view ano = textoMes.substr(3);
    if (!soDigitos(ano)) mesInvalido(textoMes);
    std::optional<int> mes = lerMes(textoMes.substr(0, 2));
    Data d;
    d.ano = (ano[0] - '0') * 1000 + (ano[1] - '0') * 100 + (ano[2] - '0') * 10 + (ano[3] - '0');
    if (!mes || *mes < 1 || *mes > 12 || d.ano < 1) mesInvalido(textoMes);
    d.mes = *mes;
    d.dia = 1;
    return d;
}

std::filesystem::path arquivoNaPasta(const std::filesystem::path& pastaPrograma,
                                     std::string_view nomeArquivo,
                                     std::string_view codigoAeroporto) {
    bool simples = !nomeArquivo.empty() && nomeArquivo != "." && nomeArquivo != ".." &&
                   std::none_of(nomeArquivo.begin(), nomeArquivo.end(), separador);
    if (!simples)
        throw Erro("O código do aeroporto \"" + utf8DeWin1252(codigoAeroporto) +
                   "\" não serve para nome de arquivo na pasta do programa (" +
                   utf8DeWin1252(nomeArquivo) + ").");
    // Nomes em windows-1252 no núcleo; no disco, UTF-8.
    return pastaPrograma / std::filesystem::path(utf8DeWin1252(nomeArquivo));
}

std::filesystem::path nomeArquivoCriticas(const std::filesystem::path& pastaPrograma,
                                          std::string_view codigoAeroporto,
                                          std::string_view textoMes) {
    Data primeiro = primeiroDiaDoMes(textoMes);
    std::string nome = std::string(codigoAeroporto) + regional::formatarAnoMes(primeiro) + ".vrt";
    return arquivoNaPasta(pastaPrograma, nome, codigoAeroporto);
}

std::string linhaCritica(const RegistroCritica& registro) {
    std::string linha;
    linha.reserve(registro.data.size() + registro.hora.size() + registro.pesquisador.size() +
                  registro.linha.size() + registro.campo.size() + registro.analise.size() + 5);
    auto campo = [&linha](const std::string& texto, bool ultimo) {
        const std::size_t inicio = linha.size();
        linha += texto;
        for (std::size_t i = inicio; i < linha.size(); ++i)
            if (linha[i] == '\r' || linha[i] == '\n') linha[i] = ' ';
        if (!ultimo) linha += ';';
    };
    campo(registro.data, false);
    campo(registro.hora, false);
    campo(registro.pesquisador, false);
    campo(registro.linha, false);
    campo(registro.campo, false);
    campo(registro.analise, true);
    return linha;
}

void gravarArquivoCriticas(const std::filesystem::path& caminho,
                           const std::vector<std::string>& linhas, Codificacao codificacao) {
    gravarArquivoTexto(caminho, linhas, codificacao);
}

namespace {

const std::array<std::string, GradeResultados::kColunasVisiveis>& titulosGrade() {
    static const std::array<std::string, GradeResultados::kColunasVisiveis> titulos = {
        win1252DeUtf8("Ordem"),
        win1252DeUtf8("Data da Pesquisa"),
        win1252DeUtf8("Hora da Pesquisa"),
        win1252DeUtf8("Nome do Pesquisador"),
        win1252DeUtf8("Número da Linha"),
        win1252DeUtf8("Campo analisado"),
        win1252DeUtf8("Análise"),
    };
    return titulos;
}

// Um registro na linha k, a partir da coluna 1; do quinto ";" em diante tudo vai para a
// coluna 6, para que um ";" dentro da análise não empurre texto para a coluna oculta.
void dividirRegistro(GradeResultados& grade, int k, std::string_view linha) {
    constexpr int kUltimaColuna = GradeResultados::kColunasVisiveis - 1;
    int coluna = 1;
    for (; coluna < kUltimaColuna; ++coluna) {
        const std::size_t fim = linha.find(';');
        if (fim == std::string_view::npos) break;
        grade.definirCelula(k, coluna, linha.substr(0, fim));
        linha.remove_prefix(fim + 1);
    }
    grade.definirCelula(k, coluna, linha);
}

}  // namespace

namespace {

// As linhas como vistas: sobre o texto inteiro do arquivo, sem uma cópia de cada uma.
void preencherGradeDeVistas(GradeResultados& grade, const std::vector<std::string_view>& linhas,
                            const std::filesystem::path& caminhoArquivo) {
    const int n = static_cast<int>(linhas.size());
    if (n < kLinhasCabecalhoCriticas)
        throw Erro("Arquivo de críticas inválido: " + caminhoArquivo.string());

    const int registros = n - kLinhasCabecalhoCriticas;
    const int linhasFinais = n >= 6 ? n - 4 : 2;
    // Cresce antes de escrever; as linhas que sobrarem saem no fim.
    if (grade.quantidadeLinhas() < linhasFinais) grade.definirQuantidadeLinhas(linhasFinais);

    const auto& titulos = titulosGrade();
    for (int c = 0; c < GradeResultados::kColunasVisiveis; ++c)
        grade.definirCelula(0, c, titulos[static_cast<std::size_t>(c)]);
    for (int c = 0; c < GradeResultados::kColunas; ++c) grade.definirCelula(1, c, "");

    for (int k = 1; k <= registros; ++k) {
        grade.definirCelula(k, 0, regional::formatarMilhar(k));
        dividirRegistro(grade, k, linhas[static_cast<std::size_t>(k + 4)]);
    }
    grade.definirQuantidadeLinhas(linhasFinais);
    for (int i = 0; i < kLinhasCabecalhoCriticas; ++i)
        grade.definirCelula(i, GradeResultados::kColunaCabecalho, linhas[static_cast<std::size_t>(i)]);
}

}  // namespace

void preencherGradeDeLinhas(GradeResultados& grade, const std::vector<std::string>& linhas,
                            const std::filesystem::path& caminhoArquivo) {
    preencherGradeDeVistas(grade, std::vector<std::string_view>(linhas.begin(), linhas.end()), caminhoArquivo);
}

bool preencherGrid(GradeResultados& grade, const std::filesystem::path& pastaPrograma,
                   std::string_view codigoAeroporto, std::string_view textoMes) {
    if (textoMes == kMesNaoDigitado) return false;
    std::filesystem::path caminho = nomeArquivoCriticas(pastaPrograma, codigoAeroporto, textoMes);
    std::error_code erro;
    if (!std::filesystem::exists(caminho, erro)) return false;
    const TextoDecodificado arquivo = lerTextoDecodificado(caminho);
    preencherGradeDeVistas(grade, linhasDeTexto(arquivo.texto), caminho);
    return true;
}

}  // namespace orbe
