#include "results/arquivo_criticas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <system_error>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/nomes_arquivos.h"
#include "base/sistema.h"
#include "base/regional.h"
#include "base/short_string.h"
#include "base/texto_util.h"

namespace orbe {

std::string textoDeRegistro(std::string_view campo) {
    std::string texto(campo);
    std::replace(texto.begin(), texto.end(), '\r', ' ');
    std::replace(texto.begin(), texto.end(), '\n', ' ');
    return texto;
}

void acrescentarLinhaCritica(std::string& linha, const RegistroCritica& registro) {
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
}

std::string linhaCritica(const RegistroCritica& registro) {
    std::string linha;
    linha.reserve(registro.data.size() + registro.hora.size() + registro.pesquisador.size() +
                  registro.linha.size() + registro.campo.size() + registro.analise.size() + 5);
    acrescentarLinhaCritica(linha, registro);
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

// Um registro na linha k, a partir da coluna 1, até a coluna que ele alcança.
void dividirRegistro(GradeResultados& grade, int k, std::string_view linha) {
    std::array<std::string_view, 6> campos;
    const int alcance = dividirRegistroCritica(linha, campos);
    for (int c = 1; c <= alcance; ++c) grade.definirCelula(k, c, campos[static_cast<std::size_t>(c - 1)]);
}

int linhasFinais(int linhasArquivo) { return linhasArquivo >= 6 ? linhasArquivo - 4 : 2; }

// Antes do primeiro registro: a grade cresce de uma vez; títulos na linha 0 e a linha 1 limpa.
void comecarGrade(GradeResultados& grade, int linhasArquivo) {
    const int previstas = linhasFinais(linhasArquivo);
    if (grade.quantidadeLinhas() < previstas) grade.definirQuantidadeLinhas(previstas);
    const auto& titulos = titulosGrade();
    for (int c = 0; c < GradeResultados::kColunasVisiveis; ++c)
        grade.definirCelula(0, c, titulos[static_cast<std::size_t>(c)]);
    for (int c = 0; c < GradeResultados::kColunas; ++c) grade.definirCelula(1, c, "");
}

// Depois do último: as linhas que sobrarem saem, e o cabeçalho vai para a coluna oculta.
void concluirGrade(GradeResultados& grade, int linhasArquivo,
                   const std::array<std::string, kLinhasCabecalhoCriticas>& cabecalho) {
    grade.definirQuantidadeLinhas(linhasFinais(linhasArquivo));
    for (int i = 0; i < kLinhasCabecalhoCriticas; ++i)
        grade.definirCelula(i, GradeResultados::kColunaCabecalho, cabecalho[static_cast<std::size_t>(i)]);
}

[[noreturn]] void arquivoInvalido(const std::filesystem::path& caminhoArquivo) {
    throw Erro("Arquivo de críticas inválido: " + sistema::caminhoParaMensagem(caminhoArquivo));
}

// Um registro com menos de cinco ";" não alcança a coluna 6.
bool registroCurto(std::string_view registro) {
    std::size_t i = 0;
    for (int separadores = 0; separadores < 5; ++separadores) {
        i = registro.find(';', i);
        if (i == std::string_view::npos) return true;
        ++i;
    }
    return false;
}

// A grade enche linha a linha, na ordem do arquivo: as cinco primeiras (o cabeçalho) ficam
// guardadas até o fim, cada registro vai direto para a sua linha da grade. Nada é escrito na
// grade antes do sexto registro ou do fim, e um arquivo curto demais não a toca.
class PreenchimentoGrade {
public:
    // linhasPrevistas: quantas linhas o arquivo tem (para a grade crescer de uma vez).
    PreenchimentoGrade(GradeResultados& grade, int linhasPrevistas)
        : grade_(grade), linhasPrevistas_(linhasPrevistas) {}

    void linha(std::string_view texto) {
        if (lidas_ < kLinhasCabecalhoCriticas) {
            cabecalho_[static_cast<std::size_t>(lidas_)] = texto;
        } else {
            if (!comecou_) comecar();
            const int k = lidas_ - (kLinhasCabecalhoCriticas - 1);
            if (grade_.quantidadeLinhas() < k + 1) grade_.definirQuantidadeLinhas(k + 1);
            grade_.definirCelula(k, 0, regional::formatarMilhar(k));
            dividirRegistro(grade_, k, texto);
        }
        ++lidas_;
    }

    void concluir(const std::filesystem::path& caminhoArquivo) {
        if (lidas_ < kLinhasCabecalhoCriticas) arquivoInvalido(caminhoArquivo);
        if (!comecou_) comecar();
        concluirGrade(grade_, lidas_, cabecalho_);
    }

private:
    void comecar() {
        comecou_ = true;
        comecarGrade(grade_, linhasPrevistas_);
    }

    GradeResultados& grade_;
    int linhasPrevistas_;
    int lidas_ = 0;
    bool comecou_ = false;
    std::array<std::string, kLinhasCabecalhoCriticas> cabecalho_;
};

}  // namespace

void preencherGradeDeLinhas(GradeResultados& grade, const std::vector<std::string>& linhas,
                            const std::filesystem::path& caminhoArquivo) {
    PreenchimentoGrade preenchimento(grade, static_cast<int>(linhas.size()));
    for (const std::string& l : linhas) preenchimento.linha(l);
    preenchimento.concluir(caminhoArquivo);
}

namespace {

void preencherGradeDoArquivo(GradeResultados& grade, const std::filesystem::path& caminho) {
    // Uma passada pelo arquivo guarda o cabeçalho, onde começa cada grupo de linhas e quais
    // registros são curtos; os textos ficam no disco, e a grade os lê quando pedidos.
    std::array<std::string, kLinhasCabecalhoCriticas> cabecalho;
    std::vector<int> curtos;
    int lidas = 0;
    auto arquivo = std::make_shared<const LinhasIndexadas>(caminho, [&](std::string_view linha) {
        if (lidas < kLinhasCabecalhoCriticas) cabecalho[static_cast<std::size_t>(lidas)] = linha;
        else if (registroCurto(linha)) curtos.push_back(lidas - (kLinhasCabecalhoCriticas - 1));
        ++lidas;
    });
    if (lidas < kLinhasCabecalhoCriticas) arquivoInvalido(caminho);
    comecarGrade(grade, lidas);
    grade.mostrarRegistros(std::move(arquivo), kLinhasCabecalhoCriticas, lidas - kLinhasCabecalhoCriticas, curtos);
    concluirGrade(grade, lidas, cabecalho);
}

}  // namespace

bool preencherGrid(GradeResultados& grade, const std::filesystem::path& pastaPrograma,
                   std::string_view codigoAeroporto, const MesReferencia& mes) {
    if (!mes.digitado()) return false;
    std::filesystem::path caminho = nomes::arquivoCriticas(pastaPrograma, codigoAeroporto, mes);
    if (!sistema::existe(caminho)) return false;
    preencherGradeDoArquivo(grade, caminho);
    return true;
}

bool recarregarGradeSeMudou(GradeResultados& grade) {
    if (!grade.mudancaDoArquivoVista()) return false;
    const std::filesystem::path caminho = *grade.caminhoArquivo();
    try {
        preencherGradeDoArquivo(grade, caminho);
    } catch (...) {
        grade.esvaziarLinhas();
        grade.definirQuantidadeLinhas(2);
        throw;
    }
    return true;
}

}  // namespace orbe
