#include "tests/app/controles.h"
#include "bench/janela_execucao_medida.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/edicao_mes.h"
#include "base/codigo_pagina.h"

extern char** environ;

namespace orbe::bench {

namespace fs = std::filesystem;

namespace {

void anotarUmaVez(std::optional<Marca>& marca) {
    if (!marca) marca = marcarAgora();
}

// Roda o gerador com a saída padrão no arquivo dado; falso quando ele falha.
bool rodarGerador(std::vector<std::string> argumentos, const fs::path& saida) {
    std::vector<char*> argv;
    for (std::string& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int estado = -1;
    const bool iniciou = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&acoes);
    if (!iniciou || waitpid(pid, &estado, 0) != pid) return false;
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

long lerInteiro(const fs::path& arquivo) {
    std::ifstream entrada(arquivo);
    long valor = -1;
    entrada >> valor;
    return entrada ? valor : -1;
}

// Um campo de /proc/self/status, em MiB.
double campoStatusMiB(const std::string& campo) {
    std::ifstream status("/proc/self/status");
    std::string nome;
    while (status >> nome) {
        if (nome == campo + ":") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

}  // namespace

Marca marcarAgora() {
    return {std::chrono::steady_clock::now(), picoMemoriaMiB()};
}

bool FasesExecucao::completa() const {
    for (const auto* fase :
         {&clique, &leitura, &laco, &fimLaco, &pastaFechada, &criticasGravadas, &gradeLida,
          &modeloRecarregado, &relatorioGravado, &fimClique, &janelaPintada})
        if (!*fase) return false;
    return true;
}

double segundosEntre(const std::optional<Marca>& de, const std::optional<Marca>& ate) {
    if (!de || !ate) return -1;
    return std::chrono::duration<double>(ate->instante - de->instante).count();
}

ContadorPinturas::ContadorPinturas(QWidget* alvo) : QObject(alvo) {
    alvo->installEventFilter(this);
}

bool ContadorPinturas::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Paint) ++pinturas_;
    return QObject::eventFilter(objeto, evento);
}

JanelaMedida::JanelaMedida(const fs::path& pastaPrograma, DialogosJanela& dialogos,
                           const Relogio& relogio)
    : TfrmValidacao(
          AmbienteJanela{pastaPrograma, dialogos, relogio,
                         [this](const fs::path& caminho) { abertos.push_back(caminho); }}) {}

void JanelaMedida::rotuloProgresso(const std::string& texto) {
    static const std::string leituraPlanilha = win1252DeUtf8("Leitura da Planilha:");
    static const std::string processando = win1252DeUtf8("Processando Críticas:");
    if (texto == leituraPlanilha) anotarUmaVez(fases.leitura);
    if (texto == processando) anotarUmaVez(fases.laco);
    TfrmValidacao::rotuloProgresso(texto);
}

void JanelaMedida::progressoMaximo(int maximo) {
    maximo_ = maximo;
    TfrmValidacao::progressoMaximo(maximo);
}

void JanelaMedida::definirProgressoPosicao(int posicao) {
    TfrmValidacao::definirProgressoPosicao(posicao);
    if (fases.laco && posicao >= maximo_) anotarUmaVez(fases.fimLaco);
}

void JanelaMedida::progressoVisivel(bool visivel) {
    if (!visivel && fases.fimLaco) anotarUmaVez(fases.pastaFechada);
    TfrmValidacao::progressoVisivel(visivel);
}

void JanelaMedida::cursorOcupado(bool ocupado) {
    if (!ocupado && fases.pastaFechada) anotarUmaVez(fases.criticasGravadas);
    TfrmValidacao::cursorOcupado(ocupado);
}

void JanelaMedida::gradeAlterada() {
    const bool depoisDaGravacao = fases.criticasGravadas.has_value();
    if (depoisDaGravacao) anotarUmaVez(fases.gradeLida);
    TfrmValidacao::gradeAlterada();
    if (depoisDaGravacao) anotarUmaVez(fases.modeloRecarregado);
}

void JanelaMedida::abrirArquivo(const fs::path& caminho) {
    anotarUmaVez(fases.relatorioGravado);
    TfrmValidacao::abrirArquivo(caminho);
}

PesquisaGerada pesquisaComFalhas(const fs::path& dados, const fs::path& gerador, int linhas,
                                 int falhasPorMil) {
    fs::create_directories(dados);
    const std::string nome =
        "pesquisa_v_" + std::to_string(linhas) + "_falhas_" + std::to_string(falhasPorMil);
    PesquisaGerada pesquisa{dados / (nome + ".xlsx"), -1};
    const fs::path contagem = dados / (nome + ".falhas");
    std::error_code erro;
    if (!fs::exists(pesquisa.arquivo, erro) || !fs::exists(contagem, erro)) {
        // Gerada ao lado e renomeada: uma geração interrompida não passa por pronta.
        const fs::path temporario = pesquisa.arquivo.string() + ".gerando";
        if (!rodarGerador({gerador.string(), temporario.string(), std::to_string(linhas),
                           std::to_string(falhasPorMil)},
                          contagem))
            return pesquisa;
        fs::rename(temporario, pesquisa.arquivo);
    }
    pesquisa.falhas = lerInteiro(contagem);
    return pesquisa;
}

fs::path pastaProgramaSbgr(const fs::path& dados, const fs::path& exemplo) {
    const fs::path pasta = dados / "programa_janela";
    fs::create_directories(pasta);
    for (const char* lista : {"vrt1.dll", "vrt2.dll", "vrt3.dll", "vrt4.dll"})
        fs::copy_file(exemplo / lista, pasta / lista, fs::copy_options::overwrite_existing);
    std::ofstream(pasta / "vrt.dll", std::ios::binary) << "SBGR\r\n";
    // Um arquivo de críticas já existente: toda execução pede e recebe a confirmação da
    // sobrescrita.
    const fs::path criticas = pasta / "SBGR202003.vrt";
    std::error_code erro;
    if (!fs::exists(criticas, erro))
        std::ofstream(criticas, std::ios::binary)
            << "\r\n01/03/2020 00:00:00\r\n1\r\n03/2020\r\n0\r\n";
    return pasta;
}

void zerarPicoMemoria() {
    // "5" em clear_refs recomeça o VmHWM do uso atual (Linux 4.0 em diante).
    std::ofstream("/proc/self/clear_refs") << "5";
}

double picoMemoriaMiB() {
    return campoStatusMiB("VmHWM");
}

double memoriaAtualMiB() {
    return campoStatusMiB("VmRSS");
}

void executarNaJanela(JanelaMedida& janela) {
    janela.fases = {};
    ui::btnAbrirArquivo(janela)->click();
    ui::MaskEdit1(janela)->setText(QStringLiteral("03/2020"));
    janela.fases.clique = marcarAgora();
    ui::btnExecutar(janela)->click();
    janela.fases.fimClique = marcarAgora();
    // O leiaute adiado da grade e a pintura da janela vêm quando o laço de eventos volta.
    QApplication::processEvents();
    janela.fases.janelaPintada = marcarAgora();
}

long criticasGravadas(const fs::path& pastaPrograma) {
    std::ifstream arquivo(pastaPrograma / "SBGR202003.vrt", std::ios::binary);
    std::string linha;
    for (int i = 0; i < 5; ++i)
        if (!std::getline(arquivo, linha)) return -1;
    try {
        return std::stol(linha);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace orbe::bench
