#include "results/relatorio.h"

#include <system_error>
#include <utility>

#include "base/arquivo_texto.h"
#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/nomes_arquivos.h"
#include "base/regional.h"
#include "results/arquivo_criticas.h"
#include "results/grade_resultados.h"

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

// O texto com & < > " trocados por entidades, ao fim de `saida`; o caso comum (nada a
// escapar) vai de uma vez.
void acrescentarEscapado(std::string& saida, std::string_view texto) {
    std::size_t i = 0;
    while (i < texto.size()) {
        std::size_t j = i;
        while (j < texto.size() && texto[j] != '&' && texto[j] != '<' && texto[j] != '>' && texto[j] != '"') ++j;
        saida.append(texto.substr(i, j - i));
        if (j == texto.size()) break;
        switch (texto[j]) {
            case '&': saida += "&amp;"; break;
            case '<': saida += "&lt;"; break;
            case '>': saida += "&gt;"; break;
            default: saida += "&quot;"; break;
        }
        i = j + 1;
    }
}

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
    // O valor escapado para HTML e o resto da linha, sem textos à parte.
    void linhaEscapada(std::string_view valor, std::string_view resto) {
        acrescentarEscapado(texto_, valor);
        texto_ += resto;
        texto_ += "\r\n";
        if (saida_ && texto_.size() >= kBloco) descarregar();
    }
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
    l.push_back("<img src=\"" + std::string(nomes::kLogotipo) + "\"><p>");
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

// Um bloco da tabela, com as colunas 1 a 6 da crítica.
void linhasBlocoCritica(Linhas& l, const CamposCritica& campos) {
    l.push_back("<tr>");
    l.push_back("<td width=\"330\">Data da Pesquisa: ");
    l.linhaEscapada(campos[0], "<br>");
    l.push_back(textos().horario);
    l.linhaEscapada(campos[1], "<br>");
    l.push_back("Nome do Pesquisador: ");
    l.linhaEscapada(campos[2], "<br>");
    l.push_back(textos().numeroLinha);
    l.linhaEscapada(campos[3], "</td>");
    l.push_back("<td width=\"130\"><center>");
    l.linhaEscapada(campos[4], "</center></td>");
    l.push_back("<td width=\"300\">");
    l.linhaEscapada(campos[5], "</td>");
    l.push_back("</tr>");
}

void linhasTabelaCriticas(Linhas& l, const FonteCriticas& criticas) {
    l.push_back("<td width=\"330\">REGISTRO</td>");
    l.push_back("<td width=\"130\">CAMPO</td>");
    l.push_back(textos().critica);
    l.push_back("</tr>");
    criticas([&](const CamposCritica& campos) { linhasBlocoCritica(l, campos); });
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

}  // namespace

std::string escaparHtml(std::string_view texto) {
    std::string s;
    acrescentarEscapado(s, texto);
    return s;
}

// & < > " são ASCII: escapados ainda em UTF-8, o "&" das referências não é escapado de novo.
std::string escaparHtmlDeUtf8(std::string_view textoUtf8) {
    return win1252DeUtf8ComReferencias(escaparHtml(textoUtf8));
}

bool gravarLogo(const std::filesystem::path& pastaPrograma, std::string_view bytesJpeg, sistema::Sonda* sonda) {
    try {
        gravarArquivoAtomico(nomes::logotipo(pastaPrograma), bytesJpeg, sonda);
        return true;
    } catch (const Erro&) {
        return false;
    }
}

FonteCriticas criticasDaGrade(const GradeResultados& grade) {
    return [&grade](const AoLerCritica& aoLer) {
        for (int r = 1; r < grade.quantidadeLinhas(); ++r) {
            CamposCritica campos;
            for (int c = 1; c <= 6; ++c) campos[static_cast<std::size_t>(c - 1)] = grade.celula(r, c);
            aoLer(campos);
        }
        // Ainda dentro da gravação: o relatório anterior fica.
        grade.exigirArquivoIntacto();
    };
}

FonteCriticas criticasDoArquivo(const std::filesystem::path& arquivoCriticas) {
    return [arquivoCriticas](const AoLerCritica& aoLer) {
        int lidas = 0;
        paraCadaLinha(arquivoCriticas, [&](std::string_view linha) {
            if (lidas++ < kLinhasCabecalhoCriticas) return;
            // Como na grade: cada campo até 255 caracteres, e as colunas que um registro curto
            // não alcança vazias.
            CamposCritica campos;
            dividirRegistroCritica(linha, campos);
            for (std::string_view& campo : campos) campo = campo.substr(0, ShortString::kMaximo);
            aoLer(campos);
        });
    };
}

namespace {

void montarPaginaExecucao(Linhas& l, const DadosRelatorioExecucao& dados, const FonteCriticas& criticas) {
    linhasCabecalho(l, Cabecalho{&textos().tituloExecucao, "VELMAR - KOL", dados.codigoAeroporto,
                                 dados.mes.texto(), regional::formatarDataHora(dados.momento),
                                 regional::formatarMilhar(dados.quantidadeLinhas),
                                 regional::formatarMilhar(dados.ierros)});
    if (dados.ierros <= 0) {
        l.push_back("<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo ");
        l.push_back(escaparHtmlDeUtf8(dados.ultimoCsvUtf8) + ".");
        l.push_back(textos().foiGerado);
        linhaCodigo(l, dados.codigoValidacao);
    } else {
        linhasTabelaCriticas(l, criticas);
    }
    linhasFechamento(l, dados.hoje);
}

// As duas contagens da coluna oculta, conferidas antes de qualquer gravação.
struct ContagensGrade {
    std::int64_t registros = 0;
    std::int64_t erros = 0;
};
ContagensGrade contagensDaGrade(const GradeResultados& grade) {
    return {contagemDaGrade(grade, 2, "quantidade de registros"), contagemDaGrade(grade, 4, "quantidade de erros")};
}

void montarPaginaVisualizacao(Linhas& l, const GradeResultados& grade, std::string_view codigoAeroporto, Data hoje,
                              const ContagensGrade& contagens) {
    constexpr int kColuna = GradeResultados::kColunaCabecalho;
    linhasCabecalho(l, Cabecalho{&textos().tituloVisualizacao, "VELMAR", std::string(codigoAeroporto),
                                 std::string(grade.celula(3, kColuna)),
                                 std::string(grade.celula(1, kColuna)),
                                 regional::formatarMilhar(contagens.registros),
                                 regional::formatarMilhar(contagens.erros)});
    if (grade.celula(1, 0) == "1") {
        linhasTabelaCriticas(l, criticasDaGrade(grade));
    } else {
        l.push_back("<td>&nbsp<p>&nbsp<p>Nenhum erro foi detectado no arquivo");
        l.push_back(",");
        l.push_back(textos().renomear);
        linhaCodigo(l, grade.celula(0, kColuna));
    }
    linhasFechamento(l, hoje);
}

// Apaga um relatório anterior e grava a página aos poucos: com milhões de críticas ela passa
// de um gigabyte, e nunca existe inteira na memória.
void gravarPaginaAosPoucos(const std::filesystem::path& caminho, const std::function<void(Linhas&)>& montar,
                           sistema::Sonda* sonda = nullptr) {
    // O relatório anterior é substituído pela gravação, não apagado antes: um destino que não
    // aceita a página (somente leitura, uma pasta no lugar) fica como está.
    gravarArquivoAtomico(caminho, [&](const sistema::EscreverParte& escrever) {
        Linhas l(escrever);
        montar(l);
        l.descarregar();
    }, sonda);
}

}  // namespace

std::string paginaRelatorioExecucao(const DadosRelatorioExecucao& dados, const GradeResultados& grade) {
    Linhas l;
    montarPaginaExecucao(l, dados, criticasDaGrade(grade));
    return std::move(l).texto();
}

std::string paginaRelatorioVisualizacao(const GradeResultados& grade, std::string_view codigoAeroporto,
                                        Data hoje) {
    const ContagensGrade contagens = contagensDaGrade(grade);
    Linhas l;
    montarPaginaVisualizacao(l, grade, codigoAeroporto, hoje, contagens);
    return std::move(l).texto();
}

std::filesystem::path relatorioExecucao(const std::filesystem::path& pastaPrograma,
                                        const DadosRelatorioExecucao& dados, const FonteCriticas& criticas,
                                        std::string_view bytesLogo, const AbridorRelatorio& abrir,
                                        sistema::Sonda* sonda) {
    gravarLogo(pastaPrograma, bytesLogo, sonda);  // sem logotipo a página só fica sem a figura
    std::filesystem::path caminho = nomes::relatorio(pastaPrograma, dados.codigoAeroporto, dados.mes);
    gravarPaginaAosPoucos(caminho, [&](Linhas& l) { montarPaginaExecucao(l, dados, criticas); }, sonda);
    if (abrir) abrir(caminho);
    return caminho;
}

std::optional<std::filesystem::path> relatorioVisualizacao(
    const GradeResultados& grade, const std::filesystem::path& pastaPrograma,
    std::string_view codigoAeroporto, std::string_view bytesLogo, Data hoje,
    const AbridorRelatorio& abrir) {
    if (!gravarLogo(pastaPrograma, bytesLogo)) return std::nullopt;
    const ContagensGrade contagens = contagensDaGrade(grade);  // contagem inválida: nada gravado
    // O mês como o arquivo de críticas o guardou.
    const MesReferencia mes(grade.celula(3, GradeResultados::kColunaCabecalho));
    std::filesystem::path caminho = nomes::relatorio(pastaPrograma, codigoAeroporto, mes);
    gravarPaginaAosPoucos(caminho, [&](Linhas& l) { montarPaginaVisualizacao(l, grade, codigoAeroporto, hoje, contagens); });
    if (abrir) abrir(caminho);
    return caminho;
}

const std::string& mensagemSemPermissao() { return textos().semPermissao; }

}  // namespace orbe
