#pragma once
// O arquivo de críticas de um aeroporto e mês (SBXX202003.vrt): o nome, a gravação,
// o registro de crítica e a leitura de volta para a grade (preencherGrid).
// Textos em windows-1252; mensagens de orbe::Erro em UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/mes_referencia.h"
#include "results/grade_resultados.h"

namespace orbe {

// Um registro de crítica: seis campos unidos por ";", sem escape; CR e LF dentro de um
// campo viram branco, para o registro continuar numa linha só.
struct RegistroCritica {
    std::string data;
    std::string hora;
    std::string pesquisador;
    std::string linha;
    std::string campo;
    std::string analise;
};
std::string linhaCritica(const RegistroCritica& registro);
// Um campo do registro como o arquivo o guarda: CR e LF viram branco.
std::string textoDeRegistro(std::string_view campo);
// O mesmo registro acrescentado ao fim de `saida`, sem um texto à parte.
void acrescentarLinhaCritica(std::string& saida, const RegistroCritica& registro);

// As cinco linhas de cabeçalho do arquivo (código, momento, linhas, mês, erros).
inline constexpr int kLinhasCabecalhoCriticas = 5;

// Grava o arquivo inteiro de forma atômica, na codificação dada (a da marca de vrt4.dll).
void gravarArquivoCriticas(const std::filesystem::path& caminho,
                           const std::vector<std::string>& linhas,
                           Codificacao codificacao = Codificacao::Win1252);

// Preenche a grade com as linhas já lidas de um arquivo de críticas (passos 3 a 8).
// Lança orbe::Erro ("Arquivo de críticas inválido: " + caminho) com menos de cinco linhas,
// sem tocar na grade.
void preencherGradeDeLinhas(GradeResultados& grade, const std::vector<std::string>& linhas,
                            const std::filesystem::path& caminhoArquivo);

// preencherGrid da janela: mês não digitado para e devolve falso; sem arquivo do aeroporto e mês
// devolve falso com a grade como estava; senão preenche e devolve verdadeiro.
// Lança orbe::Erro (mês inválido, código impróprio, arquivo ilegível ou inválido),
// deixando a grade como estava.
bool preencherGrid(GradeResultados& grade, const std::filesystem::path& pastaPrograma,
                   std::string_view codigoAeroporto, const MesReferencia& mes);

// A grade lida de novo do arquivo que mostra, quando uma leitura o achou regravado
// (mudancaDoArquivoVista): verdadeiro se leu. Arquivo que sumiu ou não serve mais: a grade
// fica sem as linhas dele (nada de linhas vazias que parecem críticas) e o erro é lançado.
bool recarregarGradeSeMudou(GradeResultados& grade);

}  // namespace orbe
