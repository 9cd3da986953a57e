#include "apoio_execucao.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "rules/catalogos_itens.h"
#include "rules/layout_classes.h"

namespace orbe::teste {

PastaFalsa::PastaFalsa(std::vector<PlanilhaFalsa> planilhas, std::shared_ptr<EstadoPastaFalsa> estado)
    : planilhas_(std::move(planilhas)), estado_(std::move(estado)) {
    estado_->aberta = true;
}

PastaFalsa::~PastaFalsa() { estado_->fechada = true; }

std::string PastaFalsa::nomePlanilha(int indice) const { return win1252DeUtf8(nomePlanilhaUtf8(indice)); }

std::string PastaFalsa::nomePlanilhaUtf8(int indice) const {
    return planilhas_.at(static_cast<std::size_t>(indice - 1)).nome;
}

planilha::ValorCelula PastaFalsa::valor(int linha, int coluna) {
    planilha::ValorCelula v;
    std::string_view t = texto(linha, coluna);
    if (!t.empty()) {
        v.tipo = planilha::ValorCelula::Tipo::Texto;
        v.texto = std::string(t);
    }
    return v;
}

std::string_view PastaFalsa::texto(int linha, int coluna) {
    ++estado_->leituras;
    estado_->linhasLidas.push_back(linha);
    const std::pair celula(linha, coluna);
    if ((celulaComFalha && *celulaComFalha == celula) ||
        std::find(outrasCelulasComFalha.begin(), outrasCelulasComFalha.end(), celula) != outrasCelulasComFalha.end())
        throw Erro("Planilha \"Pesquisa\", célula " + std::to_string(linha) + "/" + std::to_string(coluna) +
                   ": o arquivo está corrompido.");
    const auto& linhas = planilhas_.front().linhas;
    texto_.clear();
    if (linha >= 1 && static_cast<std::size_t>(linha) <= linhas.size()) {
        const auto& celulas = linhas[static_cast<std::size_t>(linha - 1)];
        if (coluna >= 1 && static_cast<std::size_t>(coluna) <= celulas.size())
            texto_ = celulas[static_cast<std::size_t>(coluna - 1)];
    }
    return texto_;
}

void PastaFalsa::salvarCsv(int indicePlanilha, const std::filesystem::path& destino) {
    if (csvComFalha && *csvComFalha == indicePlanilha)
        throw Erro("Não foi possível gravar " + destino.string() + ": permissão negada.");
    std::ofstream(destino, std::ios::binary) << "csv " << indicePlanilha << "\r\n";
    estado_->copiasCsv.emplace_back(indicePlanilha, destino);
}

void JanelaGravadora::mensagemInformacao(const std::string& texto) {
    eventos.push_back({"informacao", utf8DeWin1252(texto)});
}

bool JanelaGravadora::mensagemConfirmacao(const std::string& texto) {
    eventos.push_back({"confirmacao", utf8DeWin1252(texto)});
    return respostaConfirmacao;
}

void JanelaGravadora::mensagemSimples(const std::string& texto) {
    eventos.push_back({"simples", utf8DeWin1252(texto)});
}

void JanelaGravadora::mensagemSimplesUtf8(const std::string& textoUtf8) { eventos.push_back({"simples", textoUtf8}); }

void JanelaGravadora::mensagemErro(const std::string& mensagemUtf8) {
    eventos.push_back({"erro", mensagemUtf8});
}

void JanelaGravadora::cursorOcupado(bool ocupado) {
    cursorEspera = ocupado;
    eventos.push_back({"cursor", ocupado ? "espera" : "normal"});
}

void JanelaGravadora::rotuloProgresso(const std::string& texto) { rotulo = utf8DeWin1252(texto); }

std::vector<Evento> JanelaGravadora::mensagens() const {
    std::vector<Evento> m;
    for (const Evento& e : eventos)
        if (e.tipo != "cursor") m.push_back(e);
    return m;
}

DataHora momentoDosTestes() { return DataHora{Data{2020, 4, 5}, 10, 20, 30, 0}; }

void escreverListas(const std::filesystem::path& pasta) {
    std::ofstream(pasta / "vrt4.dll", std::ios::binary)
        << "SBBR;1\r\nSBSP;2\r\nSBCF;4\r\nSBGR;5\r\nSBGR;4\r\nSBFZ;6\r\nSBRF;7\r\nSBXX;8\r\nSBZZ;x\r\n";
    std::ofstream(pasta / "vrt1.dll", std::ios::binary) << "GLO Gol\r\nTAM Latam\r\nAZU Azul\r\n";
    std::ofstream(pasta / "vrt2.dll", std::ios::binary) << "SP Sao Paulo\r\nRJ Rio de Janeiro\r\n";
    std::ofstream(pasta / "vrt3.dll", std::ios::binary) << "ARG Argentina\r\nPRT Portugal\r\n";
}

std::vector<std::string> cabecalhoClasse(int classe) {
    std::vector<std::string> nomes;
    for (int p = 1; p <= layout::quantidadeColunas(classe); ++p)
        nomes.push_back(itensNota(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(p)).str());
    return nomes;
}

int posicao(int classe, const std::string& nomeColuna) {
    for (int p = 1; p <= layout::quantidadeColunas(classe); ++p)
        if (itensNota(static_cast<std::uint8_t>(classe), static_cast<std::uint8_t>(p)).view() == nomeColuna) return p;
    throw std::logic_error("coluna desconhecida: " + nomeColuna);
}

std::vector<std::string> linhaValida(int classe, const std::string& aeroporto) {
    std::vector<std::string> linha(static_cast<std::size_t>(layout::quantidadeColunas(classe)), "3");
    auto por = [&](const std::string& nome, const std::string& texto) {
        linha[static_cast<std::size_t>(posicao(classe, nome) - 1)] = texto;
    };
    por("aeroporto", aeroporto);
    por("dia_voo", "15/03/2020");
    por("dia_entrevista", "15/03/2020");
    por("hora_entrevista", "09:30");
    por("local_entrevista", "Embarque");
    por("nome_pesq", "Maria Souza");
    por("nome_pax", "Joao Silva");
    por("contato_pax", "joao@exemplo.com");
    por("genero", "M");
    por("idade", "3");
    por("escolaridade", "4");
    por("tipo_voo", "D");
    por("num_voo", "1234");
    por("empresa_aerea", "GLO");
    por("qt_embarque", "1");
    por("destino_final", "SP");
    por("tipo_acesso", "2");
    por("conexao_pax", "N");
    if (layout::temNotaGeral(classe)) por("nota_geral", "8");
    return linha;
}

std::string lerBytes(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    std::ostringstream s;
    s << entrada.rdbuf();
    return s.str();
}

std::map<std::string, std::string> conteudoDaPasta(const std::filesystem::path& pasta) {
    std::map<std::string, std::string> conteudo;
    for (const auto& item : std::filesystem::directory_iterator(pasta))
        conteudo[item.path().filename().string()] = item.is_regular_file() ? lerBytes(item.path()) : "<pasta>";
    return conteudo;
}

}  // namespace orbe::teste
