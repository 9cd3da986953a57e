// orbe-validar: a validação da janela pela linha de comando (o mesmo motor, os mesmos
// arquivos, os mesmos textos).

#include <iostream>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/nomes_arquivos.h"
#include "base/pasta_programa.h"
#include "base/saida_padrao_fechada.h"
#include "base/sistema.h"
#include "cli/conferencia.h"
#include "cli/janela_terminal.h"
#include "cli/logotipo.h"
#include "cli/opcoes_linha_comando.h"
#include "cli/saida_padrao.h"
#include "results/arquivo_criticas.h"
#include "run/arquivo_aeroporto.h"
#include "run/criticas_execucao.h"
#include "run/execucao_validacao.h"
#include "run/planilha_marcada_execucao.h"

namespace {

constexpr int kSaidaSemCriticas = 0;
constexpr int kSaidaComCriticas = 1;
constexpr int kSaidaEncerrada = 2;
constexpr int kSaidaUso = 64;

int codigoSaida(orbe::ResultadoExecucao resultado) {
    switch (resultado) {
        case orbe::ResultadoExecucao::ConcluidaSemCriticas: return kSaidaSemCriticas;
        case orbe::ResultadoExecucao::ConcluidaComCriticas: return kSaidaComCriticas;
        case orbe::ResultadoExecucao::Encerrada: break;
    }
    return kSaidaEncerrada;
}

// O código do aeroporto como a janela o obtém: de vrt.dll, ou da resposta da primeira vez.
// Sem vrt.dll e sem --aeroporto não há resposta a dar: nada se grava.
std::optional<std::string> obterCodigoAeroporto(const std::filesystem::path& pasta,
                                                const orbe::OpcoesLinhaComando& opcoes) {
    if (std::optional<std::string> lido = orbe::lerCodigoAeroporto(pasta)) return lido;
    if (!opcoes.aeroportoUtf8) return std::nullopt;
    return orbe::gravarCodigoAeroporto(pasta, orbe::win1252DeUtf8(*opcoes.aeroportoUtf8));
}

// Onde sai o que a execução não conseguiu: a saída de erro e, com --json, o documento.
class SaidaDeErro {
public:
    explicit SaidaDeErro(bool json) : json_(json) {}
    int falhar(const char* tipo, const std::string& mensagemUtf8, const std::string& linhaErro, int codigo) const {
        std::cerr << linhaErro << '\n';
        if (json_) orbe::escreverJsonErro(std::cout, tipo, mensagemUtf8);
        return codigo;
    }

private:
    bool json_;
};

// A planilha marcada não pode tomar o lugar da planilha validada: ela é lida enquanto a cópia
// é gravada, e o original do usuário se perderia.
bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (orbe::sistema::mesmoArquivo(a, b)) return true;
    return orbe::sistema::caminhoAbsoluto(a) == orbe::sistema::caminhoAbsoluto(b);
}

int validar(const orbe::OpcoesLinhaComando& opcoes) {
    const SaidaDeErro falha(opcoes.json);
    const orbe::PastaDoPrograma escolhida = orbe::escolherPastaDoPrograma(opcoes.pasta);
    const std::filesystem::path& pasta = escolhida.pasta;
    // Fora da pasta do próprio programa, quem usa precisa saber onde ficam os arquivos.
    for (const std::string& aviso : orbe::avisosPastaDoPrograma(escolhida)) std::cerr << "aviso: " << aviso << '\n';
    try {
        orbe::conferirPastaDoPrograma(pasta);
    } catch (const orbe::Erro& e) {
        // Uma --pasta que não serve é erro da linha de comando, como um vrt.dll sem --aeroporto.
        return falha.falhar("uso", e.what(), std::string("orbe-validar: ") + e.what(), kSaidaUso);
    }
    std::optional<std::string> codigo;
    try {
        codigo = obterCodigoAeroporto(pasta, opcoes);
    } catch (const orbe::Erro& e) {
        return falha.falhar("erro", e.what(), std::string("erro: ") + e.what(), kSaidaEncerrada);
    }
    if (!codigo) {
        const std::string mensagem = orbe::sistema::utf8DoCaminho(orbe::nomes::arquivoAeroporto(pasta)) +
                                     " não existe; informe o código ICAO do aeroporto com --aeroporto CODIGO.";
        return falha.falhar("uso", mensagem, "orbe-validar: " + mensagem, kSaidaUso);
    }

    orbe::JanelaTerminal::Opcoes daJanela;
    daJanela.entradas.codigoAeroporto = *codigo;
    if (opcoes.mesUtf8) daJanela.entradas.mes = orbe::MesReferencia(orbe::win1252DeUtf8(*opcoes.mesUtf8));
    daJanela.entradas.planilha =
        opcoes.planilha.empty() ? opcoes.planilha : orbe::sistema::caminhoAbsoluto(opcoes.planilha);
    daJanela.sobrescrever = opcoes.sobrescrever;
    daJanela.abrir = opcoes.abrir;
    daJanela.bytesLogo = orbe::bytesLogotipo();
    if (opcoes.marcar && mesmoArquivo(*opcoes.marcar, daJanela.entradas.planilha)) {
        const std::string mensagem = "--marcar não pode gravar sobre a própria planilha validada (" +
                                     orbe::sistema::utf8DoCaminho(*opcoes.marcar) + ").";
        return falha.falhar("uso", mensagem, "orbe-validar: " + mensagem, kSaidaUso);
    }
    orbe::JanelaTerminal janela(std::move(daJanela), std::cerr);

    // Cada crítica só é guardada para a planilha marcada; a contagem por campo, sempre. O JSON
    // monta a sua lista enquanto a execução anda.
    orbe::CriticasDaExecucao criticas(opcoes.marcar.has_value());
    // A planilha marcada é da execução: destino conferido antes do primeiro arquivo, cópia
    // gravada sob a trava do mês.
    std::optional<orbe::PlanilhaMarcadaNaExecucao> marcada;
    if (opcoes.marcar) marcada.emplace(criticas, orbe::sistema::caminhoAbsoluto(*opcoes.marcar));
    orbe::ObservadorExecucao& contagem = marcada ? static_cast<orbe::ObservadorExecucao&>(*marcada) : criticas;
    std::optional<orbe::CriticasEmJson> listaJson;
    if (opcoes.json) listaJson.emplace(contagem);
    orbe::RelogioDoSistema relogio;
    orbe::ExecucaoValidacao execucao(janela, pasta, relogio);
    if (opcoes.nucleos) execucao.usarNucleos(*opcoes.nucleos);
    execucao.observar(listaJson ? static_cast<orbe::ObservadorExecucao*>(&*listaJson) : &contagem);
    orbe::ResultadoExecucao resultado = execucao.executar();

    const bool concluida = resultado != orbe::ResultadoExecucao::Encerrada;

    if (opcoes.json) {
        if (resultado != orbe::ResultadoExecucao::Encerrada) {
            try {
                orbe::escreverJsonConcluida(std::cout, {*codigo, janela.entradas().mes.texto(), janela.relatorio()},
                                            criticas, *listaJson);
            } catch (const orbe::JsonIncompleto& e) {
                // O documento já começou: só a saída de erro e o código dizem que ficou pela metade.
                std::cerr << "erro: o documento JSON ficou incompleto: " << e.what() << '\n';
                return kSaidaEncerrada;
            } catch (const orbe::Erro& e) {
                return falha.falhar("erro", e.what(), std::string("erro: ") + e.what(), kSaidaEncerrada);
            }
        } else if (const auto& ultima = janela.ultimaMensagem()) {
            orbe::escreverJsonErro(std::cout, ultima->tipo, ultima->textoUtf8);
        } else {
            orbe::escreverJsonErro(std::cout, "erro", "A execução parou antes do fim.");
        }
        return codigoSaida(resultado);
    }
    if (!concluida) {
        // "Erros: 0" aqui pareceria uma planilha aprovada: nada foi validado até o fim.
        std::cout << orbe::kLinhaNaoConcluida << '\n';
        return codigoSaida(resultado);
    }
    if (criticas.quantidade() > 0) std::cout << orbe::tabelaCriticasPorCampo(criticas.porCampo());
    if (const auto& conclusao = criticas.conclusao(); conclusao && !conclusao->codigoValidacao.empty())
        std::cout << orbe::linhaCodigoValidacao(conclusao->codigoValidacao) << '\n';
    std::cout << "Erros: " << janela.ierros() << "; relatório: "
              << (janela.relatorio().empty() ? std::string("nenhum") : orbe::sistema::utf8DoCaminho(janela.relatorio())) << '\n';
    return codigoSaida(resultado);
}

}  // namespace

// O que foi para a saída padrão chegou lá? Uma saída fechada ou cheia (> /dev/full) não
// passa em silêncio: quem lê o resultado dela saberia só pelo código de saída.
int conferirSaidaPadrao(int codigo, bool saidaAberta) {
    std::cout.flush();
    if (saidaAberta && std::cout.good()) return codigo;
    std::cerr << "orbe-validar: não foi possível escrever na saída padrão ("
              << (saidaAberta ? "disco cheio ou falha de gravação" : "ela está fechada") << ").\n";
    return codigo == kSaidaUso ? kSaidaUso : kSaidaEncerrada;
}

int main(int argc, char** argv) {
    // As mensagens são UTF-8: o console do Windows precisa saber disso para mostrar os acentos;
    // e lá os argumentos vêm da linha de comando em UTF-16, não do argv na página ANSI.
    const bool saidaAberta = orbe::sistema::protegerSaidaPadrao();
    const orbe::sistema::ConsoleUtf8 console;
    const std::vector<std::string> argumentos = orbe::sistema::argumentosDoPrograma(argc, argv);
    orbe::OpcoesLinhaComando opcoes;
    try {
        opcoes = orbe::lerLinhaComando(argumentos);
    } catch (const orbe::Erro& e) {
        std::cerr << "orbe-validar: " << e.what() << "\n\n" << orbe::textoUso();
        if (orbe::pedeJson(argumentos)) orbe::escreverJsonErro(std::cout, "uso", e.what());
        return conferirSaidaPadrao(kSaidaUso, saidaAberta);
    }
    if (opcoes.ajuda) {
        std::cout << orbe::textoUso();
        return conferirSaidaPadrao(kSaidaSemCriticas, saidaAberta);
    }
    if (opcoes.conferir)
        return conferirSaidaPadrao(orbe::conferirCodigos(opcoes.arquivosConferir, std::cout, std::cerr), saidaAberta);
    int codigo = kSaidaEncerrada;
    try {
        codigo = validar(opcoes);
    } catch (const std::exception& e) {
        codigo = SaidaDeErro(opcoes.json).falhar("erro", orbe::mensagemDaExcecao(e), std::string("erro: ") + orbe::mensagemDaExcecao(e), kSaidaEncerrada);
    }
    return conferirSaidaPadrao(codigo, saidaAberta);
}
