#include "run/execucao_validacao.h"

#include <array>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/gravacao_atomica.h"
#include "base/nomes_arquivos.h"
#include "base/regional.h"
#include "base/sistema.h"
#include "base/texto_util.h"
#include "results/arquivo_criticas.h"
#include "results/gravacao_criticas.h"
#include "results/relatorio.h"
#include "rules/boHVL_C.h"
#include "rules/layout_classes.h"
#include "run/classificacao_aeroporto.h"
#include "run/codigo_paralelo.h"
#include "run/passada_planilha.h"
#include "run/copias_csv.h"
#include "run/trava_execucao.h"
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

// Só o arquivo de trava dá a pasta como aberta (ele pode ter sobrado de um programa encerrado de
// repente): a mensagem o nomeia, e diz quem o criou, para o usuário saber o que fechar ou apagar.
// Em UTF-8: os nomes de arquivo vão inteiros.
std::string mensagemSoArquivoDeTrava(const std::filesystem::path& planilha, const sistema::UsoArquivo& uso) {
    const sistema::AutorTrava& autor = uso.autor;
    std::string criado;
    if (!autor.nome.empty()) criado += concatenar({" por ", autor.nome});
    if (!autor.computador.empty()) criado += concatenar({" no computador ", autor.computador});
    if (!autor.momento.empty()) criado += concatenar({" em ", autor.momento});
    if (!criado.empty()) criado = concatenar({" (criado", criado, ")"});
    return concatenar(
        {"A pasta de trabalho ", sistema::utf8DoCaminho(planilha), " está marcada como aberta pelo arquivo de trava ",
         sistema::utf8DoCaminho(uso.arquivoTrava), criado,
         ", mas nenhum programa a mantém presa. Se ela estiver aberta em outro programa, feche-a; se "
         "não estiver, apague o arquivo de trava, que sobrou de um programa encerrado sem fechá-la."});
}

// Uma execução: o estado que vive do clique até o fim, e os passos em ordem.
class Execucao {
public:
    Execucao(JanelaValidacao& janela, const std::filesystem::path& pasta, const Relogio& relogio,
             const ExecucaoValidacao::AbridorPasta& abridor, ObservadorExecucao* observador, sistema::Sonda* sonda,
             int nucleos)
        : janela_(janela),
          pasta_(pasta),
          relogio_(relogio),
          abridor_(abridor),
          observador_(observador),
          sonda_(sonda),
          nucleos_(nucleos) {}

    ResultadoExecucao executar();

private:
    bool preparar();
    void abrirPlanilha();
    void conferirPlanilhaInalterada(bool nadaGravado) const;
    void esvaziarGrade();
    std::filesystem::path destinoCopiaAntecipada() const;
    void conferirDestinos(const std::vector<std::filesystem::path>& copias,
                          const std::filesystem::path& relatorio) const;
    ResultadoExecucao concluir(std::unique_ptr<planilha::PastaTrabalho>& pasta, VerificacaoPlanilha& verificacao,
                               PassadaPlanilha& passada, CodigoEmParalelo& codigoEmParalelo,
                               EstadoOcupado& ocupado);

    JanelaValidacao& janela_;
    const std::filesystem::path& pasta_;
    const Relogio& relogio_;
    const ExecucaoValidacao::AbridorPasta& abridor_;
    ObservadorExecucao* observador_;
    sistema::Sonda* sonda_;
    int nucleos_;

    std::optional<TboHVLConcessionaria> regras_;
    std::array<std::string, kLinhasCabecalhoCriticas> cabecalho_;  // as cinco primeiras linhas do arquivo
    Codificacao codificacao_ = Codificacao::Win1252;
    std::string codigo_;
    MesReferencia mes_;
    int classe_ = 0;
    int colunas_ = 0;
    DataHora horaPlanilha_;
    std::filesystem::path caminhoPlanilha_;
    // A planilha aberta do começo ao fim da execução, e como ela era ao ser aberta.
    std::optional<sistema::ArquivoLeitura> planilhaAberta_;
    sistema::Identidade identidadePlanilha_;
    std::filesystem::path arquivoCriticas_;
    // Do começo ao fim: outra execução do mesmo aeroporto e mês espera a vez.
    std::optional<sistema::TravaExclusiva> trava_;
    int quantidadeLinhas_ = 0;
    DataHora momento_;  // o do arquivo de críticas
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
    // Em UTF-8: o nome da planilha vai inteiro para a caixa.
    static const std::string emUso1 = "A pasta de trabalho ";
    static const std::string emUso2 = " encontra-se aberta em outro programa. Por favor feche o arquivo.";

    // As três entradas juntas, antes de qualquer caixa ou processamento de mensagens.
    const EntradasValidacao entradas = janela_.entradas();
    mes_ = entradas.mes;
    if (!mes_.digitado()) {
        janela_.mensagemInformacao(naoPreenchido);
        return false;
    }
    regras_.emplace(pasta_, relogio_.agora().data);
    esvaziarGrade();

    const std::filesystem::path classificacao = nomes::lista(pasta_, nomes::Lista::classificacao);
    std::error_code erro;
    if (!sistema::existe(classificacao)) {
        janela_.mensagemInformacao(semClassificacao);
        return false;
    }
    codigo_ = entradas.codigoAeroporto;
    const ClassificacaoLida lida = lerClassificacao(classificacao, codigo_);
    codificacao_ = lida.codificacao;
    classe_ = lida.classe;
    colunas_ = layout::quantidadeColunas(classe_);
    if (colunas_ == 0) {
        janela_.mensagemInformacao(naoClassificado);
        return false;
    }
    caminhoPlanilha_ = entradas.planilha;
    if (caminhoPlanilha_.empty()) {
        janela_.mensagemInformacao(semPlanilha);
        return false;
    }
    abrirPlanilha();

    arquivoCriticas_ = nomes::arquivoCriticas(pasta_, codigo_, mes_);
    // Antes da pergunta: o que ela diz do arquivo de críticas vale até o fim da execução.
    trava_ = travarAeroportoEMes(arquivoCriticas_, codigo_, mes_);
    // Na dúvida (a consulta falhou), a pergunta também é feita.
    const bool criticasExistem = sistema::tipoDoCaminho(arquivoCriticas_, erro) != sistema::TipoCaminho::Nenhum || erro;
    if (criticasExistem && !janela_.mensagemConfirmacao(arquivoExiste))
        return false;
    const sistema::UsoArquivo uso = regras_->usoDoArquivo(caminhoPlanilha_);
    if (uso.indicio == sistema::UsoArquivo::Indicio::ArquivoDeTrava) {
        janela_.mensagemSimplesUtf8(mensagemSoArquivoDeTrava(caminhoPlanilha_, uso));
        return false;
    }
    if (uso.emUso()) {
        janela_.mensagemSimplesUtf8(emUso1 + sistema::utf8DoCaminho(caminhoPlanilha_) + emUso2);
        return false;
    }
    // De novo: a pasta pode ter sido salva enquanto a pergunta estava na tela. O que se
    // valida daqui em diante é o que está no disco agora.
    abrirPlanilha();
    return true;
}

// Uma pasta, um soquete ou outra coisa que não é arquivo comum no lugar da planilha é dito
// como é, antes de a consulta de arquivo em uso tomá-lo por aberto em outro programa.
void Execucao::abrirPlanilha() {
    std::error_code erro;
    sistema::ArquivoLeitura aberta(caminhoPlanilha_, erro, sonda_);
    if (!erro) erro = aberta.identidade(identidadePlanilha_);
    if (erro) throw Erro(sistema::mensagemFalhaLeitura(caminhoPlanilha_, erro));
    planilhaAberta_.emplace(std::move(aberta));
    horaPlanilha_ = dataHoraUtcDeNanossegundos(identidadePlanilha_.modificacaoNs);
}

// O código e as críticas valem só para os bytes validados: no caminho tem de estar o arquivo
// aberto no começo, sem regravação desde então (um "Salvar" do programa de planilhas no meio
// da execução troca o arquivo pelo rename).
void Execucao::conferirPlanilhaInalterada(bool nadaGravado) const {
    sistema::Identidade aberta;
    const auto noCaminho = sistema::identidadeArquivo(caminhoPlanilha_, sonda_);
    if (!planilhaAberta_->identidade(aberta) && aberta == identidadePlanilha_ && noCaminho &&
        *noCaminho == identidadePlanilha_)
        return;
    throw Erro("A pasta de trabalho \"" + sistema::caminhoParaMensagem(caminhoPlanilha_) +
               "\" mudou durante a validação (foi salva, substituída ou apagada por outro programa). " +
               (nadaGravado ? "Nada foi gravado; " : "As cópias CSV gravadas não valem; ") +
               "feche-a no outro programa e valide de novo.");
}

ResultadoExecucao Execucao::executar() {
    if (!preparar()) return ResultadoExecucao::Encerrada;
    // Com a trava do mês tomada e antes de gravar: o que execuções mortas deixaram sai.
    removerSobrasDeExecucoes(pasta_);
    // O MD5 da planilha aberta corre ao lado das linhas desde já; num núcleo, na vez dele.
    CodigoEmParalelo codigoEmParalelo(*planilhaAberta_, caminhoPlanilha_, nucleos_ > 1);

    EstadoOcupado ocupado(janela_);
    std::unique_ptr<planilha::PastaTrabalho> pasta =
        abridor_ ? abridor_(caminhoPlanilha_) : planilha::abrirPastaTrabalho(caminhoPlanilha_);
    pasta->usarSonda(sonda_);
    // Os leitores abrem pelo caminho: tem de ser o mesmo arquivo que está aberto aqui.
    conferirPlanilhaInalterada(true);
    conferirCancelamento(janela_);
    ocupado.mostrarProgresso();
    VerificacaoPlanilha verificacao(*pasta, janela_,
                                    {classe_, colunas_, codigo_, ShortString(mes_.referenciaData()),
                                     horaPlanilha_.data},
                                    arquivoCriticas_, codificacao_, sonda_);
    verificacao.observar(observador_);
    // Cada linha é validada enquanto a contagem passa por ela: uma só passada pela planilha.
    PassadaPlanilha passada(*pasta, janela_, *regras_, verificacao, nucleos_, destinoCopiaAntecipada(), sonda_);
    quantidadeLinhas_ = passada.executar();

    momento_ = relogio_.agora();
    cabecalho_ = {"", regional::formatarDataHora(momento_), regional::formatarMilhar(quantidadeLinhas_),
                  mes_.texto(), ""};
    // O contador da janela passa a ser o desta execução, que ainda está em zero.
    janela_.definirIerros(0);

    conferirCancelamento(janela_);
    verificacao.verificarCabecalho();
    if (!verificacao.verificarLinhas(quantidadeLinhas_)) return ResultadoExecucao::Encerrada;
    return concluir(pasta, verificacao, passada, codigoEmParalelo, ocupado);
}

// A cópia da primeira planilha é gravada enquanto as linhas são validadas; só vale se a
// pasta sair sem críticas (senão o temporário é apagado).
std::filesystem::path Execucao::destinoCopiaAntecipada() const {
    try {
        return nomes::copiaCsvPrimeiraPlanilha(pasta_, codigo_, mes_);
    } catch (const Erro&) {
        return {};  // o mesmo erro aparece, na sua vez, ao gravar as cópias
    }
}

// Antes do primeiro arquivo gravado: um destino que não aceita a gravação (somente leitura,
// uma pasta no lugar, em uso) ou que é a própria pasta de trabalho encerra a execução sem que
// nada mude na pasta do programa.
void Execucao::conferirDestinos(const std::vector<std::filesystem::path>& copias,
                                const std::filesystem::path& relatorio) const {
    const auto conferir = [this](const std::filesystem::path& destino, OpcoesGravacao opcoes) {
        const auto existente = sistema::identidadeArquivo(destino, sonda_);
        if (existente && existente->dispositivo == identidadePlanilha_.dispositivo &&
            existente->inode == identidadePlanilha_.inode)
            throw Erro("Não foi possível gravar o arquivo \"" + sistema::caminhoParaMensagem(destino) +
                       "\": é a própria pasta de trabalho em validação; tire-a da pasta do programa ou mude o "
                       "nome dela.");
        opcoes.sonda = sonda_;
        conferirDestinoGravavel(destino, opcoes);
    };
    for (const auto& copia : copias) conferir(copia, {.recusarEmUso = true});
    conferir(arquivoCriticas_, {});
    conferir(relatorio, {});
    if (observador_) observador_->antesDeGravar();
}

ResultadoExecucao Execucao::concluir(std::unique_ptr<planilha::PastaTrabalho>& pasta,
                                     VerificacaoPlanilha& verificacao, PassadaPlanilha& passada,
                                     CodigoEmParalelo& codigoEmParalelo, EstadoOcupado& ocupado) {
    const int ierros = verificacao.erros();
    if (ierros > 0) codigoEmParalelo.desistir();  // ninguém vai pedir o código
    std::vector<std::filesystem::path> copias;
    if (ierros == 0) copias = destinosCopiasCsv(*pasta, pasta_, codigo_, mes_);
    conferirPlanilhaInalterada(true);
    conferirDestinos(copias, nomes::relatorio(pasta_, codigo_, mes_));
    std::string codigoValidacao;
    if (ierros == 0) {
        // Pelo arquivo aberto no começo, o mesmo que os leitores leram; conferido depois,
        // para uma regravação durante o cálculo não passar.
        codigoValidacao = codigoEmParalelo.codigo();
        conferirPlanilhaInalterada(true);
        cabecalho_[0] = codigoValidacao;
    }
    // A última chance de parar: daqui em diante os arquivos da pasta do programa mudam.
    conferirCancelamento(janela_);
    std::filesystem::path ultimoCsv;
    if (ierros == 0)
        ultimoCsv = salvarCopiasCsv(*pasta, copias,
                                    [&](const std::filesystem::path& destino) { return passada.concluirCopiaCsv(destino); });
    // Com críticas, o temporário da cópia antecipada vai junto com a passada.
    passada.encerrar();
    pasta.reset();
    ocupado.esconderProgresso();
    if (ierros == 0) conferirPlanilhaInalterada(false);
    cabecalho_[4] = std::to_string(ierros);
    verificacao.criticas().concluir(cabecalho_);
    ocupado.devolverCursor();

    // A grade e o relatório vêm do arquivo gravado; a linha de comando não mostra a grade.
    if (ierros > 0 && janela_.mostraGrade()) {
        preencherGrid(janela_.grade(), pasta_, codigo_, mes_);
        janela_.gradeAlterada();
        janela_.gradeVisivel(true);
    }

    DadosRelatorioExecucao dados;
    dados.codigoAeroporto = codigo_;
    dados.mes = mes_;
    dados.momento = relogio_.agora();
    dados.quantidadeLinhas = quantidadeLinhas_;
    dados.ierros = ierros;
    dados.ultimoCsvUtf8 = ultimoCsv.empty() ? std::string() : sistema::utf8DoCaminho(ultimoCsv);
    dados.codigoValidacao = codigoValidacao;
    dados.hoje = dados.momento.data;
    relatorioExecucao(pasta_, dados, criticasDoArquivo(arquivoCriticas_), janela_.bytesLogo(),
                      [this](const std::filesystem::path& caminho) { janela_.abrirArquivo(caminho); }, sonda_);
    if (observador_)
        observador_->concluida({caminhoPlanilha_, quantidadeLinhas_, colunas_, ierros, codigoValidacao, codigo_,
                                mes_.texto(), momento_});
    return ierros == 0 ? ResultadoExecucao::ConcluidaSemCriticas : ResultadoExecucao::ConcluidaComCriticas;
}

// Montada depois que a falta de memória desfez a execução: a memória dela já voltou.
std::string mensagemSemMemoria(const std::filesystem::path& planilha) {
    return "Memória insuficiente para validar a pasta de trabalho \"" + sistema::caminhoParaMensagem(planilha) +
           "\": feche outros programas e tente de novo.";
}

}  // namespace

ExecucaoValidacao::ExecucaoValidacao(JanelaValidacao& janela, std::filesystem::path pastaPrograma,
                                     const Relogio& relogio, AbridorPasta abridor)
    : janela_(janela),
      pasta_(std::move(pastaPrograma)),
      relogio_(relogio),
      abridor_(std::move(abridor)),
      nucleos_(nucleosDoAmbiente()) {}

ResultadoExecucao ExecucaoValidacao::executar() {
    try {
        Execucao execucao(janela_, pasta_, relogio_, abridor_, observador_, sonda_, nucleos_);
        return execucao.executar();
    } catch (const ExecucaoCancelada&) {
        // Pedido do usuário: sem caixa; nada foi gravado.
    } catch (const Erro& e) {
        janela_.mensagemErro(e.what());
    } catch (const std::bad_alloc&) {
        janela_.mensagemErro(mensagemSemMemoria(janela_.entradas().planilha));
    } catch (const std::exception& e) {
        janela_.mensagemErro(std::string("Erro inesperado: ") + e.what());
    }
    return ResultadoExecucao::Encerrada;
}

}  // namespace orbe
