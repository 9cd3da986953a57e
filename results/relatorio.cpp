#include "results/relatorio.h"

#include <system_error>
#include <utility>

#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/regional.h"
#include "results/arquivo_criticas.h"

namespace orbe {

namespace {

// Os textos fixos da página, escritos em UTF-8 e convertidos uma vez.
struct TextosRelatorio {
    std::string tituloExecucao = win1252DeUtf8("<title>HVL - Relatório de Crítica Arquivo Recebido</title>");
    std::string tituloVisualizacao = win1252DeUtf8("<title>TULM - Relatório de Crítica Arquivo Recebido</title>");
    std::string pesquisa = win1252DeUtf8("<u>VRT - PESQUISA DE SATISFAÇÃO DOS PASSAGEIROS</u><p>");
    std::string mesReferencia = win1252DeUtf8("<li>Mês de Referência: <b>");
    std::string foiGerado = win1252DeUtf8(" Foi gerado o código de validação abaixo:");
    std::string renomear = win1252DeUtf8("favor renomeá-lo com o código de validação abaixo e envie-o para a ORBE.");
    std::string codigoValidacao = win1252DeUtf8("<p>&nbsp<p>&nbsp<p>Código de Validação<p>");
    std::string critica = win1252DeUtf8("<td width=\"340\">CRÍTICA</td>");
    std::string numeroLinha = win1252DeUtf8("Número da Linha: ");
    std::string horario = win1252DeUtf8("Horário da Pesquisa: ");
    std::string brasilia = win1252DeUtf8("<p>Brasília, ");
    std::string semPermissao = win1252DeUtf8("Você não tem permissão para executar esta ação!");
};

const TextosRelatorio& textos() {
    static const TextosRelatorio t;
    return t;
}

// A página cresce como um texto só, já com CR LF: um relatório de centenas de milhares de
// críticas não paga um objeto por linha. Com uma saída, o texto vai para ela em blocos e
// nunca existe inteiro na memória.
class Linhas {
public:
    Linhas() = default;
    explicit Linhas(const sistema::EscreverParte& saida) : saida_(&saida) {}

    void push_back(std::string_view linha) {
        texto_ += linha;
        texto_ += "\r\n";
        if (saida_ && texto_.size() >= kBloco) descarregar();
    }
    void emplace_back(std::string_view linha) { push_back(linha); }
    // Reservar de uma vez evita que o texto, ao dobrar, exista duas vezes na memória.
    void reservarMais(std::size_t bytes) {
        if (!saida_) texto_.reserve(texto_.size() + bytes);
    }
    std::size_t tamanho() const { return texto_.size(); }
    void descarregar() {
        if (!saida_ || texto_.empty()) return;
        (*saida_)(texto_);
        texto_.clear();
    }
    std::string texto() && { return std::move(texto_); }

private:
    static constexpr std::size_t kBloco = 1 << 16;
    const sistema::EscreverParte* saida_ = nullptr;
    std::string texto_;
};

struct Cabecalho {
    const std::string* titulo;
    std::string_view superintendencia;
    std::string aeroporto, mes, momento, registros, erros;
};

void linhasCabecalho(Linhas& l, const Cabecalho& c) {
    l.push_back("<html>");
    l.push_back("<head>");
    // Sem a declaração, o navegador adivinha a codificação e estraga os acentos.
    l.push_back("<meta charset=\"windows-1252\">");
    l.push_back(*c.titulo);
    l.push_back("</head>");
    l.push_back("<body>");
    l.push_back("<center>");
    l.push_back("<img src=\"orbe.jpg\"><p>");
    l.emplace_back(c.superintendencia);
    l.push_back("<br>TESSIN<p>");
    l.push_back(textos().pesquisa);
    l.push_back("<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr>");
    l.push_back("<td><li>Aeroporto: <b>");
    l.push_back(escaparHtml(c.aeroporto) + "</b></li>");
    l.push_back(textos().mesReferencia);
    l.push_back(escaparHtml(c.mes) + "</b></li>");
    l.push_back("<li>Data Processamento: <b>");
    l.push_back(escaparHtml(c.momento) + "</b></li>");
    l.push_back("<li>Quantidade de Registros: <b>");
    l.push_back(escaparHtml(c.registros) + "</b></li>");
    l.push_back("<li>Quantidade de Erros: <b>");
    l.push_back(escaparHtml(c.erros) + "</b></li></td>");
    l.push_back("</tr></table>");
    l.push_back("<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"1\">");
    l.push_back("<tr align=\"center\">");
}

void linhaCodigo(Linhas& l, std::string_view codigo) {
    l.push_back(textos().codigoValidacao);
    l.push_back("<h1>ORBE-" + escaparHtml(codigo) + "</h1><p>&nbsp<p>&nbsp</td>");
    l.push_back("</tr>");
}

// Um bloco da tabela; celula(c) dá o texto já escapado da coluna c.
template <typename Celula>
void linhasBlocoCritica(Linhas& l, const Celula& celula) {
    l.push_back("<tr>");
    l.push_back("<td width=\"330\">Data da Pesquisa: ");
    l.push_back(celula(1) + "<br>");
    l.push_back(textos().horario);
    l.push_back(celula(2) + "<br>");
    l.push_back("Nome do Pesquisador: ");
    l.push_back(celula(3) + "<br>");
    l.push_back(textos().numeroLinha);
    l.push_back(celula(4) + "</td>");
    l.push_back("<td width=\"130\"><center>");
    l.push_back(celula(5) + "</center></td>");
    l.push_back("<td width=\"300\">");
    l.push_back(celula(6) + "</td>");
    l.push_back("</tr>");
}

std::size_t tamanhoEscapado(std::string_view texto) {
    std::size_t n = 0;
    for (char c : texto) {
        switch (c) {
            case '&': n += 5; break;
            case '<':
            case '>': n += 4; break;
            case '"': n += 6; break;
            default: n += 1;
        }
    }
    return n;
}

// O tamanho exato que a tabela terá: o de um bloco com as células vazias, mais as células.
std::size_t tamanhoTabelaCriticas(const GradeResultados& grade) {
    Linhas vazio;
    linhasBlocoCritica(vazio, [](int) { return std::string(); });
    const std::size_t fixoPorBloco = vazio.tamanho();
    std::size_t total = 0;
    for (int r = 1; r < grade.quantidadeLinhas(); ++r) {
        total += fixoPorBloco;
        for (int c = 1; c <= 6; ++c) total += tamanhoEscapado(grade.celula(r, c));
    }
    return total;
}

void linhasTabelaCriticas(Linhas& l, const GradeResultados& grade) {
    l.push_back("<td width=\"330\">REGISTRO</td>");
    l.push_back("<td width=\"130\">CAMPO</td>");
    l.push_back(textos().critica);
    l.push_back("</tr>");
    // O fechamento da página (menos de 1 KiB) também cabe na reserva.
    l.reservarMais(tamanhoTabelaCriticas(grade) + 1024);
    for (int r = 1; r < grade.quantidadeLinhas(); ++r)
        linhasBlocoCritica(l, [&](int c) { return escaparHtml(grade.celula(r, c)); });
}

void linhasFechamento(Linhas& l, Data hoje) {
    l.push_back("</table><p>");
    l.push_back("<table width=\"800\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">");
    l.push_back("<tr>");
    l.push_back("<td>");
    l.push_back(textos().brasilia + regional::formatarDataExtenso(hoje) + ".");
    l.push_back("</td>");
    l.push_back("</tr>");
    l.push_back("</table>");
    l.push_back("</body>");
    l.push_back("</html>");
}

// Uma contagem da coluna de cabeçalho; vazia ou não numérica é erro de conversão.
std::int64_t contagemDaGrade(const GradeResultados& grade, int linha, std::string_view oQue) {
    std::string_view texto = grade.celula(linha, GradeResultados::kColunaCabecalho);
    std::optional<std::int64_t> n = regional::lerInteiroComMilhar(texto);
    if (!n)
        throw Erro("\"" + utf8DeWin1252(texto) + "\" não é um número inteiro válido (" +
                   std::string(oQue) + " guardada na grade).");
    return *n;
}

std::string semBarras(std::string_view texto) {
    std::string s;
    for (char c : texto)
        if (c != '/') s += c;
    return s;
}

}  // namespace

std::string escaparHtml(std::string_view texto) {
    std::size_t i = 0;
    while (i < texto.size() && texto[i] != '&' && texto[i] != '<' && texto[i] != '>' && texto[i] != '"') ++i;
    if (i == texto.size()) return std::string(texto);  // o caso comum: nada a escapar
    std::string s(texto.substr(0, i));
    s.reserve(texto.size() + 16);
    for (char c : texto.substr(i)) {
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            default: s += c;
        }
    }
    return s;
}

std::filesystem::path nomeRelatorio(const std::filesystem::path& pastaPrograma,
                                    std::string_view codigoAeroporto, std::string_view textoMes) {
    std::string nome = std::string(codigoAeroporto) + "hvl" + semBarras(textoMes) + ".html";
    return arquivoNaPasta(pastaPrograma, nome, codigoAeroporto);
}

bool gravarLogo(const std::filesystem::path& pastaPrograma, std::string_view bytesJpeg) {
    try {
        gravarArquivoAtomico(pastaPrograma / "orbe.jpg", bytesJpeg);
        return true;
    } catch (const Erro&) {
        return false;
    }
}

namespace {

void montarPaginaExecucao(Linhas& l, const DadosRelatorioExecucao& dados, const GradeResultados& grade) {
    linhasCabecalho(l, Cabecalho{&textos().tituloExecucao, "VELMAR - KOL", dados.codigoAeroporto,
                                 dados.textoMes, regional::formatarDataHora(dados.momento),
                                 regional::formatarMilhar(dados.quantidadeLinhas),
                                 regional::formatarMilhar(dados.ierros)});
    if (dados.ierros <= 0) {
        l.push_back("<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo ");
        l.push_back(escaparHtml(dados.ultimoCsv) + ".");
        l.push_back(textos().foiGerado);
        linhaCodigo(l, dados.codigoValidacao);
    } else {
        linhasTabelaCriticas(l, grade);
    }
    linhasFechamento(l, dados.hoje);
}

}  // namespace

std::string paginaRelatorioExecucao(const DadosRelatorioExecucao& dados, const GradeResultados& grade) {
    Linhas l;
    montarPaginaExecucao(l, dados, grade);
    return std::move(l).texto();
}

std::string paginaRelatorioVisualizacao(const GradeResultados& grade, std::string_view codigoAeroporto,
                                        Data hoje) {
    constexpr int kColuna = GradeResultados::kColunaCabecalho;
    std::int64_t registros = contagemDaGrade(grade, 2, "quantidade de registros");
    std::int64_t erros = contagemDaGrade(grade, 4, "quantidade de erros");
    Linhas l;
    linhasCabecalho(l, Cabecalho{&textos().tituloVisualizacao, "VELMAR", std::string(codigoAeroporto),
                                 std::string(grade.celula(3, kColuna)),
                                 std::string(grade.celula(1, kColuna)),
                                 regional::formatarMilhar(registros), regional::formatarMilhar(erros)});
    if (grade.celula(1, 0) == "1") {
        linhasTabelaCriticas(l, grade);
    } else {
        l.push_back("<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo");
        l.push_back(",");
        l.push_back(textos().renomear);
        linhaCodigo(l, grade.celula(0, kColuna));
    }
    linhasFechamento(l, hoje);
    return std::move(l).texto();
}

void gravarRelatorio(const std::filesystem::path& caminho, std::string_view pagina) {
    // O relatório anterior é substituído pela gravação, não apagado antes: um destino que não
    // aceita a página (somente leitura, uma pasta no lugar) fica como está.
    gravarArquivoAtomico(caminho, pagina);
}

std::filesystem::path relatorioExecucao(const std::filesystem::path& pastaPrograma,
                                        const DadosRelatorioExecucao& dados,
                                        const GradeResultados& grade, std::string_view bytesLogo,
                                        const AbridorRelatorio& abrir) {
    gravarLogo(pastaPrograma, bytesLogo);  // sem logotipo a página só fica sem a figura
    std::filesystem::path caminho = nomeRelatorio(pastaPrograma, dados.codigoAeroporto, dados.textoMes);
    // A página vai para o disco aos poucos: com centenas de milhares de críticas ela passaria
    // de cem megabytes ao lado da grade.
    gravarArquivoAtomico(caminho, [&](const sistema::EscreverParte& escrever) {
        Linhas l(escrever);
        montarPaginaExecucao(l, dados, grade);
        l.descarregar();
    });
    if (abrir) abrir(caminho);
    return caminho;
}

const std::string& mensagemSemPermissao() { return textos().semPermissao; }

}  // namespace orbe

namespace orbe {

std::optional<std::filesystem::path> relatorioVisualizacao(
    const GradeResultados& grade, const std::filesystem::path& pastaPrograma,
    std::string_view codigoAeroporto, std::string_view bytesLogo, Data hoje,
    const AbridorRelatorio& abrir) {
    if (!gravarLogo(pastaPrograma, bytesLogo)) return std::nullopt;
    std::string pagina = paginaRelatorioVisualizacao(grade, codigoAeroporto, hoje);
    std::string mes(grade.celula(3, GradeResultados::kColunaCabecalho));
    std::filesystem::path caminho = nomeRelatorio(pastaPrograma, codigoAeroporto, mes);
    gravarRelatorio(caminho, pagina);
    if (abrir) abrir(caminho);
    return caminho;
}

}  // namespace orbe
