#include "run/execucao_validacao.h"

#include <array>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "base/sistema.h"
#include "results/arquivo_criticas.h"
#include "results/codigo_validacao.h"
#include "results/gravacao_criticas.h"
#include "results/relatorio.h"
#include "rules/boHVL_C.h"
#include "rules/layout_classes.h"
#include "run/classificacao_aeroporto.h"
#include "run/contagem_linhas.h"
#include "run/copias_csv.h"
#include "run/verificacao_planilha.h"

namespace orbe {

namespace {

// Do cursor de espera em diante, toda saída devolve o cursor normal e esconde a barra de
// progresso e o seu rótulo, mesmo quando a execução sai por um erro.
class EstadoOcupado {
public:
    explicit EstadoOcupado(JanelaValidacao& janela) : janela_(janela) { janela_.cursorOcupado(true); }
    ~EstadoOcupado() {
        esconderProgresso();
        devolverCursor();
    }
    EstadoOcupado(const EstadoOcupado&) = delete;
    EstadoOcupado& operator=(const EstadoOcupado&) = delete;

    void mostrarProgresso() { janela_.progressoVisivel(true); }
    void esconderProgresso() {
        if (progressoEscondido_) return;
        janela_.progressoVisivel(false);
        progressoEscondido_ = true;
    }
    void devolverCursor() {
        if (!ocupado_) return;
        janela_.cursorOcupado(false);
        ocupado_ = false;
    }

private:
    JanelaValidacao& janela_;
    bool ocupado_ = true;
    bool progressoEscondido_ = false;
};

std::string paraWin1252(const std::filesystem::path& caminho) { return win1252DeUtf8(caminho.string()); }

// std::string::substr com a tolerância de Copy: fora do texto dá vazio.
std::string trecho(std::string_view texto, std::size_t inicio, std::size_t tamanho) {
    if (inicio >= texto.size()) return {};
    return std::string(texto.substr(inicio, tamanho));
}

// Uma execução: o estado que vive do clique até o fim, e os passos em ordem.
class Execucao {
public:
    Execucao(JanelaValidacao& janela, const std::filesystem::path& pasta, const Relogio& relogio,
             const ExecucaoValidacao::AbridorPasta& abridor)
        : janela_(janela), pasta_(pasta), relogio_(relogio), abridor_(abridor) {}

    ResultadoExecucao executar();

private:
    bool preparar();
    void esvaziarGrade();
    void anteciparCopiaCsv(planilha::PastaTrabalho& pasta);
    ResultadoExecucao concluir(std::unique_ptr<planilha::PastaTrabalho>& pasta, EstadoOcupado& ocupado);

    JanelaValidacao& janela_;
    const std::filesystem::path& pasta_;
    const Relogio& relogio_;
    const ExecucaoValidacao::AbridorPasta& abridor_;

    std::optional<TboHVLConcessionaria> regras_;
    std::optional<GravacaoCriticas> criticas_;
    std::array<std::string, kLinhasCabecalhoCriticas> cabecalho_;  // as cinco primeiras linhas do arquivo
    Codificacao codificacao_ = Codificacao::Win1252;
    std::string codigo_;
    std::string textoMes_;
    int classe_ = 0;
    int colunas_ = 0;
    std::string parteMes_, parteAno_;
    DataHora horaPlanilha_;
    std::filesystem::path caminhoPlanilha_;
    std::filesystem::path arquivoCriticas_;
    int quantidadeLinhas_ = 0;
    int ierros_ = 0;
};

void Execucao::esvaziarGrade() {
    // Até uma linha e uma coluna além das visíveis: a coluna oculta do cabeçalho também.
    janela_.grade().esvaziarLinhas();
    janela_.gradeAlterada();
}

// Passos 1 a 12: nada é gravado e a pasta de trabalho não é aberta. Falso encerra.
bool Execucao::preparar() {
    static const std::string naoPreenchido = win1252DeUtf8("Período de referência do arquivo não preenchido.");
    static const std::string semClassificacao = win1252DeUtf8(
        "A biblioteca de classificação da Concessionária [vrt4.dll] não foi encontrada pelo sistema.");
    static const std::string naoClassificado = win1252DeUtf8(
        "Sua Concessionária não foi encontrada pelo sistema na biblioteca de classificação [vrt_4.dll].");
    static const std::string semPlanilha = win1252DeUtf8("Nenhuma planilha foi selecionada.");
    static const std::string arquivoExiste = win1252DeUtf8("Arquivo encontrado na base de dados. Deseja continuar?");
    static const std::string emUso1 = win1252DeUtf8("A pasta de trabalho ");
    static const std::string emUso2 =
        win1252DeUtf8(" encontra-se aberta em outro programa. Por favor feche o arquivo.");

    textoMes_ = janela_.textoMes();
    if (textoMes_ == kMesNaoDigitado) {
        janela_.mensagemInformacao(naoPreenchido);
        return false;
    }
    regras_.emplace(pasta_, relogio_.agora().data);
    esvaziarGrade();

    const std::filesystem::path classificacao = pasta_ / "vrt4.dll";
    std::error_code erro;
    if (!std::filesystem::exists(classificacao, erro)) {
        janela_.mensagemInformacao(semClassificacao);
        return false;
    }
    codigo_ = janela_.codigoAeroporto();
    const ClassificacaoLida lida = lerClassificacao(classificacao, codigo_);
    codificacao_ = lida.codificacao;
    classe_ = lida.classe;
    colunas_ = layout::quantidadeColunas(classe_);
    if (colunas_ == 0) {
        janela_.mensagemInformacao(naoClassificado);
        return false;
    }
    parteMes_ = trecho(textoMes_, 0, 2);
    parteAno_ = trecho(textoMes_, 3, 4);

    caminhoPlanilha_ = janela_.caminhoPlanilha();
    if (caminhoPlanilha_.empty()) {
        janela_.mensagemInformacao(semPlanilha);
        return false;
    }
    horaPlanilha_ = sistema::horaGravacaoUtc(caminhoPlanilha_);

    arquivoCriticas_ = nomeArquivoCriticas(pasta_, codigo_, textoMes_);
    if (std::filesystem::exists(arquivoCriticas_, erro) && !janela_.mensagemConfirmacao(arquivoExiste))
        return false;
    if (regras_->IsOpen(caminhoPlanilha_)) {
        janela_.mensagemSimples(emUso1 + paraWin1252(caminhoPlanilha_) + emUso2);
        return false;
    }
    return true;
}

ResultadoExecucao Execucao::executar() {
    if (!preparar()) return ResultadoExecucao::Encerrada;

    EstadoOcupado ocupado(janela_);
    std::unique_ptr<planilha::PastaTrabalho> pasta =
        abridor_ ? abridor_(caminhoPlanilha_) : planilha::abrirPastaTrabalho(caminhoPlanilha_);
    ocupado.mostrarProgresso();
    criticas_.emplace(arquivoCriticas_, codificacao_);
    VerificacaoPlanilha verificacao(*pasta, *regras_, janela_,
                                    {classe_, colunas_, codigo_, ShortString(parteMes_ + parteAno_),
                                     horaPlanilha_.data},
                                    *criticas_, ierros_);
    anteciparCopiaCsv(*pasta);
    // Cada linha é validada enquanto a contagem passa por ela: uma só passada pela planilha.
    bool copiaAntecipada = true;
    quantidadeLinhas_ = qtdLinhasPlan(*pasta, janela_, [&](int linha) {
        verificacao.adiantarLinha(linha);
        if (copiaAntecipada && verificacao.adiantadasComFalha()) {
            pasta->desistirCopiaCsv();  // com crítica não há cópia: não vale gravá-la
            copiaAntecipada = false;
        }
    });

    cabecalho_ = {"", regional::formatarDataHora(relogio_.agora()), regional::formatarMilhar(quantidadeLinhas_),
                  textoMes_, ""};
    ierros_ = 0;
    janela_.definirIerros(0);

    verificacao.verificarCabecalho();
    if (!verificacao.verificarLinhas(quantidadeLinhas_)) return ResultadoExecucao::Encerrada;
    return concluir(pasta, ocupado);
}

// A cópia da primeira planilha é gravada enquanto as linhas são validadas; só vale se a
// pasta sair sem críticas (senão o temporário é apagado).
void Execucao::anteciparCopiaCsv(planilha::PastaTrabalho& pasta) {
    try {
        pasta.anteciparCopiaCsv(destinoCsvPrimeiraPlanilha(pasta_, codigo_, parteAno_, parteMes_));
    } catch (const Erro&) {
        // o mesmo erro aparece, na sua vez, ao gravar as cópias
    }
}

ResultadoExecucao Execucao::concluir(std::unique_ptr<planilha::PastaTrabalho>& pasta,
                                     EstadoOcupado& ocupado) {
    std::filesystem::path ultimoCsv;
    if (ierros_ == 0) ultimoCsv = salvarCopiasCsv(*pasta, pasta_, codigo_, parteAno_, parteMes_);
    // Fecha a pasta de trabalho antes de ler o arquivo para o código; com críticas, leva junto
    // o temporário da cópia antecipada.
    pasta.reset();
    ocupado.esconderProgresso();

    std::string codigoValidacao;
    if (ierros_ == 0) {
        codigoValidacao = chaveRecibo(*regras_, quantidadeLinhas_, caminhoPlanilha_).str();
        cabecalho_[0] = codigoValidacao;
    }
    cabecalho_[4] = std::to_string(ierros_);
    criticas_->concluir(cabecalho_);
    ocupado.devolverCursor();

    // A grade e o relatório vêm do arquivo gravado; a linha de comando não mostra a grade.
    if (ierros_ > 0 && janela_.mostraGrade()) {
        preencherGrid(janela_.grade(), pasta_, codigo_, textoMes_);
        janela_.gradeAlterada();
        janela_.gradeVisivel(true);
    }

    DadosRelatorioExecucao dados;
    dados.codigoAeroporto = codigo_;
    dados.textoMes = textoMes_;
    dados.momento = relogio_.agora();
    dados.quantidadeLinhas = quantidadeLinhas_;
    dados.ierros = ierros_;
    dados.ultimoCsv = ultimoCsv.empty() ? std::string() : paraWin1252(ultimoCsv);
    dados.codigoValidacao = codigoValidacao;
    dados.hoje = dados.momento.data;
    relatorioExecucao(pasta_, dados, criticasDoArquivo(arquivoCriticas_), janela_.bytesLogo(),
                      [this](const std::filesystem::path& caminho) { janela_.abrirArquivo(caminho); });
    return ierros_ == 0 ? ResultadoExecucao::ConcluidaSemCriticas : ResultadoExecucao::ConcluidaComCriticas;
}

// Montada depois que a falta de memória desfez a execução: a memória dela já voltou.
std::string mensagemSemMemoria(const std::filesystem::path& planilha) {
    return "Memória insuficiente para validar a pasta de trabalho \"" + planilha.string() +
           "\": feche outros programas e tente de novo.";
}

}  // namespace

ExecucaoValidacao::ExecucaoValidacao(JanelaValidacao& janela, std::filesystem::path pastaPrograma,
                                     const Relogio& relogio, AbridorPasta abridor)
    : janela_(janela), pasta_(std::move(pastaPrograma)), relogio_(relogio), abridor_(std::move(abridor)) {}

ResultadoExecucao ExecucaoValidacao::executar() {
    try {
        Execucao execucao(janela_, pasta_, relogio_, abridor_);
        return execucao.executar();
    } catch (const Erro& e) {
        janela_.mensagemErro(e.what());
    } catch (const std::bad_alloc&) {
        janela_.mensagemErro(mensagemSemMemoria(janela_.caminhoPlanilha()));
    } catch (const std::exception& e) {
        janela_.mensagemErro(std::string("Erro inesperado: ") + e.what());
    }
    return ResultadoExecucao::Encerrada;
}

}  // namespace orbe
