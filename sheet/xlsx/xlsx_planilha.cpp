#include "xlsx/xlsx_planilha.h"

#include <algorithm>
#include <cstring>
#include <charconv>
#include <functional>
#include <optional>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/texto_util.h"
#include "comum/formato_data.h"
#include "comum/formula_sem_resultado.h"
#include "comum/pasta_ilegivel.h"
#include "xlsx/xlsx_estilos.h"
#include "xlsx/xlsx_texto.h"
#include "xlsx/xlsx_textos_compartilhados.h"

namespace orbe::planilha {

namespace {

constexpr std::size_t kTextoFormulaGuardado = 512;
constexpr std::size_t kMaximoGruposFormula = 65536;

using Evento = TokenizadorXml::Evento;
using Tipo = ValorCelula::Tipo;

bool lerInteiroPositivo(std::string_view s, long long maximo, long long& valor) {
    s = aparar(s);
    if (s.empty()) return false;
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0 || v > maximo) return false;
    valor = v;
    return true;
}

// "2020-03-15", "2020-03-15T09:05:00", "09:05:00" (valores t="d").
bool lerDataIso(std::string_view s, double& serial) {
    DataHora dh;
    dh.data = {1899, 12, 30};
    auto numero = [&](std::size_t ini, std::size_t n, int& v) {
        if (ini + n > s.size()) return false;
        auto r = std::from_chars(s.data() + ini, s.data() + ini + n, v);
        return r.ec == std::errc() && r.ptr == s.data() + ini + n;
    };
    std::size_t i = 0;
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!numero(0, 4, dh.data.ano) || !numero(5, 2, dh.data.mes) || !numero(8, 2, dh.data.dia)) return false;
        if (!dataValida(dh.data.ano, dh.data.mes, dh.data.dia)) return false;
        i = 10;
        if (i < s.size() && s[i] == 'T') ++i;
    }
    if (i < s.size()) {
        if (!numero(i, 2, dh.hora) || i + 2 >= s.size() || s[i + 2] != ':' || !numero(i + 3, 2, dh.minuto)) return false;
        i += 5;
        if (i < s.size() && s[i] == ':') {
            if (!numero(i + 1, 2, dh.segundo)) return false;
            i += 3;
        }
        if (i < s.size() && s[i] == '.') {
            double fracao = 0, escala = 0.1;
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, escala /= 10) fracao += (s[i] - '0') * escala;
            dh.milissegundo = static_cast<int>(fracao * 1000 + 0.5);
            if (dh.milissegundo > 999) dh.milissegundo = 999;
        }
        if (i < s.size() && s[i] == 'Z') ++i;
        if (i != s.size() || dh.hora > 23 || dh.minuto > 59 || dh.segundo > 59) return false;
    }
    serial = serialDeDataHora(dh);
    return true;
}

// Inteiro com até 15 algarismos, sem zeros à esquerda ("-0" não): o texto padrão é o
// próprio, e o valor sai exato sem from_chars.
bool lerInteiroNoTextoPadrao(std::string_view s, double& valor) {
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    std::size_t digitos = s.size() - i;
    if (digitos == 0 || digitos > 15) return false;
    if (s[i] == '0' && (digitos > 1 || i == 1)) return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    valor = static_cast<double>(i ? -v : v);
    return true;
}

}  // namespace

namespace {

void esvaziar(CelulaXlsx& c) {
    c.tipo = Tipo::Vazio;
    c.compartilhado = c.formatado = false;
    c.tamanhoInteiro = 0;
    c.texto.clear();
    c.erroLeitura.clear();
}

}  // namespace

CelulaXlsx& celulaNova(LinhaXlsx& linha, int coluna) {
    auto indice = static_cast<std::size_t>(coluna - 1);
    if (linha.celulas.size() <= indice) linha.celulas.resize(indice + 1);
    // colunas puladas ficam vazias (as depois de `colunas` podem ser de outra linha)
    for (int i = linha.colunas; i < coluna - 1; ++i) esvaziar(linha.celulas[static_cast<std::size_t>(i)]);
    if (coluna > linha.colunas) linha.colunas = coluna;
    CelulaXlsx& cel = linha.celulas[indice];
    esvaziar(cel);
    return cel;
}

// As células ficam como estavam: celulaNova esvazia cada uma que põe e as puladas antes dela, e
// nada lê além de `colunas` (numa fatia reaproveitada, limpá-las todas custava uma passada a
// mais por memória fria).
void LinhaXlsx::limpar() {
    colunas = 0;
    numero = 0;
}

LeitorPlanilhaXlsx::LeitorPlanilhaXlsx(ArquivoZip& zip, const std::string& parte, std::string nomePlanilhaUtf8,
                                       const ContextoXlsx& contexto)
    : contexto_(contexto),
      nomePlanilhaUtf8_(std::move(nomePlanilhaUtf8)),
      parte_(zip.abrirParteEmFluxo(parte)),
      xml_([this](char* d, std::size_t n) { return parte_->ler(d, n); },
           "O arquivo " + contexto.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\"") {}

namespace {
constexpr std::string_view kAberturaFatia = "<sheetData>";
constexpr std::string_view kFechamentoFatia = "</sheetData>";
}  // namespace

// A fatia vai ao tokenizador entre um <sheetData> e um </sheetData>, na profundidade que o
// conteúdo tem na parte: o limite de aninhamento vale igual.
LeitorPlanilhaXlsx::LeitorPlanilhaXlsx(std::string_view xml, int profundidadeDados, std::string nomePlanilhaUtf8,
                                       const ContextoXlsx& contexto)
    : contexto_(contexto),
      nomePlanilhaUtf8_(std::move(nomePlanilhaUtf8)),
      fatia_(xml),
      emFatia_(true),
      xml_(
          [this](char* d, std::size_t n) {
              const std::size_t total = kAberturaFatia.size() + fatia_.size() + kFechamentoFatia.size();
              std::size_t dados = 0;
              while (dados < n && lidoDaFatia_ < total) {
                  std::string_view pedaco;
                  std::size_t k = lidoDaFatia_;
                  if (k < kAberturaFatia.size()) pedaco = kAberturaFatia.substr(k);
                  else if ((k -= kAberturaFatia.size()) < fatia_.size()) pedaco = fatia_.substr(k);
                  else pedaco = kFechamentoFatia.substr(k - fatia_.size());
                  const std::size_t m = std::min(pedaco.size(), n - dados);
                  std::copy_n(pedaco.data(), m, d + dados);
                  dados += m;
                  lidoDaFatia_ += m;
              }
              return dados;
          },
          "O arquivo " + contexto.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\"",
          256 - std::max(0, profundidadeDados - 1),
          std::max<std::size_t>(64 * 1024, xml.size() + kAberturaFatia.size() + kFechamentoFatia.size())) {
    ultimaLinha_ = -1;  // desconhecida: a da fatia anterior
}

bool LeitorPlanilhaXlsx::leuAteOFimDaFatia() const {
    return emFatia_ && terminou_ &&
           xml_.posicao() == kAberturaFatia.size() + fatia_.size() + kFechamentoFatia.size();
}

std::string LeitorPlanilhaXlsx::mensagemCelula(int linha, int coluna, const std::string& motivoUtf8) const {
    return "O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\", célula " +
           referenciaCelula(linha, coluna) + ": " + motivoUtf8 + ".";
}

void LeitorPlanilhaXlsx::falharCelula(int linha, int coluna, const std::string& motivoUtf8) const {
    throw Erro(mensagemCelula(linha, coluna, motivoUtf8));
}

// Linhas e células vêm em ordem crescente: fora dela, qual valor vale (e onde a contagem
// para) dependeria de quem lê. Repetidas ou voltando atrás, a planilha é recusada.
// `esta` e `anterior` como "linha 3" ou "célula B2".
void LeitorPlanilhaXlsx::falharOrdem(const std::string& esta, const std::string& anterior, bool repetida) const {
    throw Erro("O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\": a " + esta +
               (repetida ? " aparece duas vezes." : " vem depois da " + anterior + "."));
}

// Um valor ilegível é erro só desta célula: aparece quando ela for pedida, e o resto da
// linha continua legível.
void LeitorPlanilhaXlsx::marcarErro(CelulaXlsx& celula, int linha, int coluna, const std::string& motivoUtf8) const {
    celula.tipo = Tipo::Vazio;
    celula.erroLeitura = mensagemCelula(linha, coluna, motivoUtf8);
}

void LeitorPlanilhaXlsx::pularElemento() {
    for (int nivel = 1; nivel > 0;) {
        Evento e = xml_.proximo();
        if (e == Evento::Inicio) ++nivel;
        else if (e == Evento::Fim) --nivel;
    }
}

void LeitorPlanilhaXlsx::acharDadosPlanilha() {
    emDados_ = true;
    for (;;) {
        Evento e = xml_.proximo();
        if (e == Evento::FimDocumento) {
            terminou_ = true;
            return;
        }
        if (e == Evento::Inicio && xml_.nome() == "sheetData") return;
    }
}

LeitorPlanilhaXlsx::AtributosCelula LeitorPlanilhaXlsx::atributosCelula() const {
    // Uma só passada pelos atributos: r, t e s (com ou sem prefixo).
    AtributosCelula a;
    for (const auto& atributo : xml_.atributos()) {
        std::string_view n = atributo.nome;
        if (n.size() != 1) {
            if (n.starts_with("xmlns:")) continue;
            n = TokenizadorXml::local(n);
            if (n.size() != 1) continue;
        }
        switch (n[0]) {
            case 'r': a.ref = atributo.valor, a.temRef = true; break;
            case 't': a.t = atributo.valor, a.temT = true; break;
            case 's': a.s = atributo.valor, a.temS = true; break;
            default: break;
        }
    }
    return a;
}

// A coluna da célula, pela referência ou pela ordem; confere a linha.
int LeitorPlanilhaXlsx::colunaDaCelula(const AtributosCelula& a, int& numeroLinha, int& ultimaColuna) const {
    int coluna = ultimaColuna + 1;
    if (a.temRef) {
        int l = 0, c = 0;
        if (!lerReferenciaCelula(a.ref, l, c)) {
            std::string textoRef(a.ref.substr(0, 20));
            throw Erro("O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ +
                       "\": a referência de célula \"" + textoRef + "\" é inválida ou passa de XFD1048576.");
        }
        if (numeroLinha == 0) numeroLinha = l;
        else if (l != numeroLinha)
            falharCelula(l, c, "a célula está dentro da linha " + std::to_string(numeroLinha));
        if (c <= ultimaColuna)
            falharOrdem("célula " + referenciaCelula(l, c), "célula " + referenciaCelula(l, ultimaColuna),
                        c == ultimaColuna);
        coluna = c;
    }
    if (numeroLinha == 0) {
        if (ultimaLinha_ < 0) throw FatiaDependente{};
        numeroLinha = ultimaLinha_ + 1;
    }
    if (coluna > kMaximoColunas) falharCelula(numeroLinha, kMaximoColunas, "a linha passa da coluna XFD");
    ultimaColuna = coluna;
    return coluna;
}

LeitorPlanilhaXlsx::TipoCelula LeitorPlanilhaXlsx::tipoDaCelula(const AtributosCelula& a) {
    TipoCelula tipo;
    if (a.temT) {
        const std::string_view t = a.t;
        if (t == "s") tipo.xml = TipoXml::Compartilhado;
        else if (t == "n") tipo.xml = TipoXml::Numero;
        else if (t == "inlineStr") tipo.xml = TipoXml::Embutido;
        else if (t == "str") tipo.xml = TipoXml::Formula;
        else if (t == "b") tipo.xml = TipoXml::Logico;
        else if (t == "e") tipo.xml = TipoXml::Erro;
        else if (t == "d") tipo.xml = TipoXml::Data;
        else {
            tipo.xml = TipoXml::Desconhecido;
            const std::string_view inicio = t.substr(0, sizeof tipo.desconhecido);
            std::copy(inicio.begin(), inicio.end(), tipo.desconhecido);
            tipo.tamanhoDesconhecido = static_cast<std::uint8_t>(inicio.size());
        }
    }
    if (a.temS) {
        long long v = 0;
        if (lerInteiroPositivo(a.s, UINT32_MAX, v)) tipo.estilo = static_cast<std::uint32_t>(v);
    }
    return tipo;
}

void LeitorPlanilhaXlsx::lerCelula(LinhaXlsx& linha, int& numeroLinha, int& ultimaColuna) {
    const AtributosCelula atributos = atributosCelula();
    const int coluna = colunaDaCelula(atributos, numeroLinha, ultimaColuna);
    const TipoCelula tipo = tipoDaCelula(atributos);

    valorUtf8_.clear();
    embutidoUtf8_.clear();
    bool temValor = false, temEmbutido = false;
    std::optional<FormulaLida> formula;
    std::string_view valorSimples;
    bool terminou = false;
    if (xml_.filhoComTextoSimples("v", valorSimples)) {
        temValor = true;
        std::string_view sobra;  // texto solto dentro de <c> não conta
        // Sem outra chamada ao tokenizador a vista do <v> continua valendo; senão, copiada.
        terminou = xml_.textoAteOFim(sobra);
        if (!terminou) valorUtf8_.assign(valorSimples);
    }
    while (!terminou) {
        Evento e = xml_.proximo();
        if (e == Evento::Fim) break;
        if (e != Evento::Inicio) continue;
        std::string_view nome = xml_.nome();
        if (nome == "v") {
            temValor = true;
            std::string_view simples;
            if (xml_.textoAteOFim(simples)) {
                valorUtf8_ += simples;
                continue;
            }
            for (int nivel = 1; nivel > 0;) {
                Evento ev = xml_.proximo();
                if (ev == Evento::Texto && nivel == 1) valorUtf8_ += xml_.texto();
                else if (ev == Evento::Inicio) ++nivel;
                else if (ev == Evento::Fim) --nivel;
            }
        } else if (nome == "is") {
            temEmbutido = true;
            lerTextoDoItem(xml_, embutidoUtf8_);
        } else if (nome == "f") {
            formula = lerFormula(numeroLinha, coluna);
        } else {
            pularElemento();  // <extLst>
        }
    }
    const std::string_view valor = terminou ? valorSimples : std::string_view(valorUtf8_);
    preencherCelula(linha, coluna, numeroLinha, tipo, temValor, valor,
                    temEmbutido ? std::optional<std::string_view>(embutidoUtf8_) : std::nullopt,
                    formula ? &*formula : nullptr);
}

// Logo depois do início de <f>: guarda o começo do texto e, do texto de um grupo de
// fórmula compartilhada, a célula.
LeitorPlanilhaXlsx::FormulaLida LeitorPlanilhaXlsx::lerFormula(int numeroLinha, int coluna) {
    FormulaLida f;
    const std::string_view* t = xml_.atributo("t");
    f.compartilhada = t && *t == "shared";
    long long grupo = 0;
    if (const std::string_view* si = xml_.atributo("si"); si && lerInteiroPositivo(*si, UINT32_MAX, grupo)) {
        f.temGrupo = true;
        f.grupo = static_cast<std::uint32_t>(grupo);
    }
    const bool temArea = xml_.atributo("ref") != nullptr;
    formulaUtf8_.clear();
    auto guardar = [this](std::string_view pedaco) {
        if (formulaUtf8_.size() < kTextoFormulaGuardado)
            formulaUtf8_.append(pedaco.substr(0, kTextoFormulaGuardado - formulaUtf8_.size()));
    };
    std::string_view simples;
    if (xml_.textoAteOFim(simples)) {
        guardar(simples);
    } else {
        for (int nivel = 1; nivel > 0;) {
            Evento ev = xml_.proximo();
            if (ev == Evento::Texto && nivel == 1) guardar(xml_.texto());
            else if (ev == Evento::Inicio) ++nivel;
            else if (ev == Evento::Fim) --nivel;
        }
    }
    if (f.compartilhada && f.temGrupo && temArea && !formulaUtf8_.empty() &&
        gruposFormula_.size() < kMaximoGruposFormula)
        gruposFormula_.try_emplace(f.grupo, numeroLinha, coluna);
    return f;
}

std::string LeitorPlanilhaXlsx::descricaoFormula(const FormulaLida& f) const {
    if (!formulaUtf8_.empty()) return formulaParaMensagem(formulaUtf8_);
    if (!f.compartilhada) return {};
    if (emFatia_) throw FatiaDependente{};  // o grupo pode ser de uma fatia anterior
    auto grupo = f.temGrupo ? gruposFormula_.find(f.grupo) : gruposFormula_.end();
    if (grupo == gruposFormula_.end()) return "compartilhada";
    return "compartilhada com a célula " + referenciaCelula(grupo->second.first, grupo->second.second);
}

// A célula simples que o tokenizador já consumiu inteira: o mesmo que lerCelula faria.
void LeitorPlanilhaXlsx::lerCelulaSimples(LinhaXlsx& linha, int& numeroLinha, int& ultimaColuna,
                                          const TokenizadorXml::CelulaSimples& simples) {
    AtributosCelula atributos;
    atributos.ref = simples.r, atributos.temRef = simples.temR;
    atributos.t = simples.t, atributos.temT = simples.temT;
    atributos.s = simples.s, atributos.temS = simples.temS;
    const int coluna = colunaDaCelula(atributos, numeroLinha, ultimaColuna);
    preencherCelula(linha, coluna, numeroLinha, tipoDaCelula(atributos), simples.temValor, simples.valor,
                    std::nullopt);
}

void LeitorPlanilhaXlsx::preencherCelula(LinhaXlsx& linha, int coluna, int numeroLinha, const TipoCelula& tipoCelula,
                                         bool temValor, std::string_view valor,
                                         std::optional<std::string_view> embutido, const FormulaLida* formula) {
    const TipoXml tipo = tipoCelula.xml;
    const std::uint32_t estilo = tipoCelula.estilo;
    CelulaXlsx& cel = celulaNova(linha, coluna);

    // Uma fórmula de texto (t="str") com o <v> vazio deu o texto vazio: é o que o programa de
    // planilhas grava para =""; nos outros tipos o valor vazio não é resultado nenhum.
    if (formula) {
        const bool semResultado = tipo == TipoXml::Embutido ? !embutido && !temValor
                                                            : !temValor || (valor.empty() && tipo != TipoXml::Formula);
        if (semResultado)
            return marcarErro(cel, numeroLinha, coluna, motivoFormulaSemResultado(descricaoFormula(*formula)));
    }

    if (tipo == TipoXml::Embutido) {
        if (embutido || temValor) {
            cel.tipo = Tipo::Texto;
            textoXlsxNoModo(embutido ? *embutido : valor, contexto_.modo, cel.texto);
        }
        return;
    }
    if (!temValor) return;
    if (tipo == TipoXml::Numero) {
        std::string_view v = valor;
        double x = 0;
        bool inteiro = lerInteiroNoTextoPadrao(v, x);
        if (!inteiro) {
            v = aparar(v);
            auto r = std::from_chars(v.data(), v.data() + v.size(), x);
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
                return marcarErro(cel, numeroLinha, coluna, "o valor numérico \"" + std::string(v.substr(0, 40)) + "\" é inválido");
        }
        if (contexto_.estilos && contexto_.estilos->eData(estilo)) {
            ValorCelula data = valorDeData(x, contexto_.data1904);
            cel.tipo = data.tipo;
            cel.numero = data.numero;
            cel.texto = std::move(data.texto);
        } else {
            cel.tipo = Tipo::Numero;
            cel.numero = x;
            if (inteiro) {
                std::copy(v.begin(), v.end(), cel.inteiro);  // até 16 bytes: sinal e 15 algarismos
                cel.tamanhoInteiro = static_cast<std::uint8_t>(v.size());
            }
        }
    } else if (tipo == TipoXml::Compartilhado) {
        // <v></v> ou <v/>: os programas de planilhas mostram a célula vazia.
        if (aparar(valor).empty()) return;
        long long i = 0;
        if (!lerInteiroPositivo(valor, UINT32_MAX, i))
            return marcarErro(cel, numeroLinha, coluna,
                         "o índice de texto compartilhado \"" + std::string(valor.substr(0, 40)) + "\" é inválido");
        const TextosCompartilhados* textos = contexto_.textos;
        if (!textos || !textos->existe())
            return marcarErro(cel, numeroLinha, coluna,
                         "a célula usa o texto compartilhado " + std::to_string(i) +
                             ", mas a pasta não tem a tabela de textos compartilhados");
        if (static_cast<std::size_t>(i) >= textos->quantidade())
            return marcarErro(cel, numeroLinha, coluna,
                         "o índice de texto compartilhado " + std::to_string(i) + " passa da tabela (" +
                             std::to_string(textos->quantidade()) + " textos)");
        cel.tipo = Tipo::Texto;
        cel.compartilhado = true;
        cel.indice = static_cast<std::uint32_t>(i);
    } else if (tipo == TipoXml::Formula) {
        cel.tipo = Tipo::Texto;
        textoXlsxNoModo(valor, contexto_.modo, cel.texto);
    } else if (tipo == TipoXml::Logico) {
        std::string_view v = aparar(valor);
        cel.tipo = Tipo::Logico;
        cel.logico = v == "1" || v == "true";
    } else if (tipo == TipoXml::Erro) {
        cel.tipo = Tipo::Erro;
        cel.texto = win1252DeUtf8(valor);
    } else if (tipo == TipoXml::Data) {
        double serial = 0;
        if (!lerDataIso(aparar(valor), serial))
            return marcarErro(cel, numeroLinha, coluna, "a data \"" + std::string(valor.substr(0, 40)) + "\" é inválida");
        cel.tipo = Tipo::Data;
        cel.numero = serial;
    } else {
        return marcarErro(cel, numeroLinha, coluna, "o tipo de célula \"" + std::string(tipoCelula.textoDesconhecido()) + "\" é desconhecido");
    }
}

bool LeitorPlanilhaXlsx::proximaLinha(LinhaXlsx& destino) {
    if (terminou_) return false;
    if (!emDados_) acharDadosPlanilha();
    while (!terminou_) {
        Evento e = xml_.proximo();
        if (e == Evento::FimDocumento || (e == Evento::Fim && xml_.nome() == "sheetData")) {
            terminou_ = true;  // o resto da parte (mesclagens, margens) não interessa
            break;
        }
        if (e != Evento::Inicio) continue;
        if (xml_.nome() != "row") {
            pularElemento();
            continue;
        }
        int numero = 0;
        if (const std::string_view* r = xml_.atributo("r")) {
            long long v = 0;
            if (!lerInteiroPositivo(*r, kMaximoLinhas, v) || v < 1)
                throw Erro("O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ +
                           "\": o número de linha \"" + std::string(r->substr(0, 20)) +
                           "\" é inválido ou passa de 1048576.");
            numero = static_cast<int>(v);
        }
        destino.limpar();
        int ultimaColuna = 0;
        TokenizadorXml::CelulaSimples simples;
        for (;;) {
            if (xml_.celulaSimples(simples)) {
                lerCelulaSimples(destino, numero, ultimaColuna, simples);
                continue;
            }
            Evento ev = xml_.proximo();
            if (ev == Evento::Fim) break;  // </row>
            if (ev != Evento::Inicio) continue;
            if (xml_.nome() == "c") lerCelula(destino, numero, ultimaColuna);
            else pularElemento();
        }
        if (numero == 0) {
            if (ultimaLinha_ < 0) throw FatiaDependente{};
            numero = ultimaLinha_ + 1;
        }
        if (numero > kMaximoLinhas)
            throw Erro("O arquivo " + contexto_.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ +
                       "\": a planilha passa da linha 1048576.");
        if (numero <= ultimaLinha_)
            falharOrdem("linha " + std::to_string(numero), "linha " + std::to_string(ultimaLinha_),
                        numero == ultimaLinha_);
        ultimaLinha_ = numero;
        destino.numero = numero;
        return true;
    }
    return false;
}

std::string_view textoCelula(CelulaXlsx& celula, const TextosCompartilhados& textos) {
    if (!celula.erroLeitura.empty()) throw Erro(celula.erroLeitura);
    switch (celula.tipo) {
        case Tipo::Vazio: return {};
        case Tipo::Texto: return celula.compartilhado ? textos.texto(celula.indice) : std::string_view(celula.texto);
        case Tipo::Erro: return celula.texto;
        case Tipo::Logico: return celula.logico ? "True" : "False";
        case Tipo::Numero:
            if (celula.tamanhoInteiro) return {celula.inteiro, celula.tamanhoInteiro};
            [[fallthrough]];
        case Tipo::Data:
            if (!celula.formatado) {
                ValorCelula v;
                v.tipo = celula.tipo;
                v.numero = celula.numero;
                celula.textoFormatado = paraTexto(v);
                celula.formatado = true;
            }
            return celula.textoFormatado;
    }
    return {};
}

ValorCelula valorCelula(const CelulaXlsx& celula, const TextosCompartilhados& textos) {
    if (!celula.erroLeitura.empty()) throw Erro(celula.erroLeitura);
    ValorCelula v;
    v.tipo = celula.tipo;
    v.numero = celula.numero;
    v.logico = celula.logico;
    if (celula.tipo == Tipo::Texto) v.texto = celula.compartilhado ? std::string(textos.texto(celula.indice)) : celula.texto;
    else if (celula.tipo == Tipo::Erro) v.texto = celula.texto;
    return v;
}


namespace {

constexpr int kLinhasPorFatia = 256;

// As fatias devolvidas ficam para as próximas, sem alocar as células de novo: no máximo as que
// já estiveram em curso ao mesmo tempo.
constexpr std::size_t kFatiasGuardadas = 1024;

void guardar(std::vector<std::unique_ptr<FatiaLinhas>>& usadas, std::unique_ptr<FatiaLinhas> fatia) {
    if (!fatia || usadas.size() >= kFatiasGuardadas) return;
    fatia->reaproveitar();
    usadas.push_back(std::move(fatia));
}

std::unique_ptr<FatiaLinhas> reaproveitada(std::vector<std::unique_ptr<FatiaLinhas>>& usadas) {
    if (usadas.empty()) return std::make_unique<FatiaLinhas>();
    std::unique_ptr<FatiaLinhas> fatia = std::move(usadas.back());
    usadas.pop_back();
    return fatia;
}

// Uma fatia de linhas muito longas é cortada antes das 256, no fim de uma linha; sem fim de
// linha nenhum nesse tanto, o XML não é o de sempre e a leitura segue em ordem.
constexpr std::size_t kBytesPorFatia = 4u << 20;
constexpr std::size_t kBytesSemFimDeLinha = 64u << 20;
constexpr std::size_t kBlocoInflado = 256u << 10;
// O XML de uma fatia comum (256 linhas de umas 50 colunas) e um bloco inflado a mais.
constexpr std::size_t kReservaPendente = (1u << 20) + kBlocoInflado;

// Caractere de nome XML que não encerra o nome (sem ':', que separa o prefixo).
bool letraDeNome(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// O nome local de uma marcação que começa em s[i] logo depois de "<" ou "</": vazio se não
// couber no que já está em s (pede mais bytes).
std::string_view nomeLocalEm(std::string_view s, std::size_t i, bool& completo) {
    std::size_t ini = i;
    std::size_t k = i;
    while (k < s.size() && (letraDeNome(s[k]) || s[k] == ':')) {
        if (s[k] == ':') ini = k + 1;
        ++k;
    }
    completo = k < s.size();
    return s.substr(ini, k - ini);
}

// Na thread da leitura: corta o XML inflado do <sheetData> em fatias, nos "</row>" (ou
// "</x:row>"), sem tokenizar. Um corte num lugar estranho (dentro de um comentário, de um
// CDATA) deixa XML malformado nas fatias, que o tokenizador recusa; confirmar então passa a
// leitura para o leitor de linhas em ordem, desde a fatia recusada.
class FatiasXlsx final : public LeitorFatias {
public:
    FatiasXlsx(ArquivoZip& zip, std::string parte, std::string nomePlanilhaUtf8, const ContextoXlsx& contexto)
        : zip_(zip), parte_(std::move(parte)), nome_(std::move(nomePlanilhaUtf8)), contexto_(contexto) {}

    std::unique_ptr<FatiaLinhas> proximaFatia() override {
        if (sequencial_) return sequencial_->proximaFatia();
        if (fim_) return nullptr;
        try {
            if (!iniciado_) iniciar();
            return cortar();
        } catch (...) {
            fim_ = true;
            auto fatia = novaFatia();
            // O zip que não se deixa inflar: o erro vem depois das linhas já cortadas. XML que
            // não chega ao <sheetData>: a leitura em ordem dirá o erro.
            if (falhaLeitura_) fatia->definirFalhaDepois(falhaTraduzida());
            else fatia->marcarIrregular();
            return fatia;
        }
    }

    void decodificar(FatiaLinhas& fatia) const override {
        if (fatia.decodificada() || fatia.irregular()) return;
        try {
            LeitorPlanilhaXlsx leitor(fatia.xmlBruto(), profundidade_, nome_, contexto_);
            while (leitor.proximaLinha(fatia.proximaLinhaXlsx())) fatia.contarLinhaXlsx();
            // Um </sheetData> no meio só é o fim dos dados quando o XML vai até o fim da parte.
            if (!leitor.leuAteOFimDaFatia() && !fatia.ateOFimDaParte()) fatia.marcarIrregular();
        } catch (...) {
            fatia.marcarIrregular();
        }
        if (fatia.irregular()) fatia.descartarLinhasXlsx();
        fatia.xmlBruto().clear();  // o buffer fica, para o corte de outra fatia
        fatia.usarTextos(contexto_.textos);
        fatia.marcarDecodificada();
    }

    bool confirmar(FatiaLinhas& fatia) override {
        if (sequencial_) return fatia.ordem() >= primeiraSequencial_;
        const int n = fatia.quantidade();
        const bool vale = fatia.ordem() == proximaConfirmar_ && fatia.decodificada() && !fatia.irregular() &&
                          (n == 0 || fatia.numero(0) > ultimaLinha_);
        if (vale) {
            ++proximaConfirmar_;
            confirmadas_ += static_cast<std::uint64_t>(n);
            if (n > 0) ultimaLinha_ = fatia.numero(n - 1);
            return true;
        }
        recomecarEmOrdem();
        return false;
    }

    bool linhasCompletas() const override { return true; }

    void devolver(std::unique_ptr<FatiaLinhas> fatia) override {
        if (sequencial_) return sequencial_->devolver(std::move(fatia));
        guardar(usadas_, std::move(fatia));
    }

private:
    std::unique_ptr<FatiaLinhas> novaFatia() {
        std::unique_ptr<FatiaLinhas> fatia = reaproveitada(usadas_);
        fatia->definirOrdem(ordem_++);
        return fatia;
    }

    // Até o começo do conteúdo de <sheetData>, com o tokenizador (o que vem antes é pequeno).
    void iniciar() {
        iniciado_ = true;
        fluxo_.emplace(zip_.abrirParteEmFluxo(parte_));
        TokenizadorXml xml([this](char* d, std::size_t n) { return lerDoFluxo(d, n); }, {});
        for (;;) {
            const TokenizadorXml::Evento e = xml.proximo();
            if (e == TokenizadorXml::Evento::FimDocumento) {
                semDados_ = true;
                return;
            }
            if (e == TokenizadorXml::Evento::Inicio && xml.nome() == "sheetData") break;
        }
        profundidade_ = xml.profundidade();
        if (xml.fimPendente()) {
            semDados_ = true;
            return;
        }
        pendente_.assign(xml.naoConsumido());
    }

    // Uma falha do zip (dados corrompidos, limite de tamanho) fica guardada como o fim da parte.
    std::size_t lerDoFluxo(char* destino, std::size_t capacidade) {
        if (falhaLeitura_) return 0;
        try {
            return fluxo_->ler(destino, capacidade);
        } catch (...) {
            falhaLeitura_ = std::current_exception();
            throw;
        }
    }

    std::exception_ptr falhaTraduzida() const {
        try {
            traduzirFalhaZip(zip_.caminho(), [this] { std::rethrow_exception(falhaLeitura_); });
        } catch (...) {
            return std::current_exception();
        }
        return falhaLeitura_;
    }

    // Traz mais XML inflado; falso no fim da parte (lança a falha do zip).
    bool trazerMais() {
        const std::size_t antes = pendente_.size();
        pendente_.resize(antes + kBlocoInflado);
        try {
            const std::size_t n = lerDoFluxo(pendente_.data() + antes, kBlocoInflado);
            pendente_.resize(antes + n);
            return n > 0;
        } catch (...) {
            pendente_.resize(antes);
            throw;
        }
    }

    // Em pendente_[i]: brancos e um fim de <sheetData>, ou linhas vazias (<row .../>), que
    // contam como linhas. Devolve falso quando falta XML para decidir.
    enum class Adiante { Nada, FimDosDados, LinhaVazia, FaltaXml };
    Adiante olharAdiante(std::size_t& i) {
        {
            // Um laço cru: entre linhas pode haver megabytes de brancos.
            const char* p = pendente_.data() + i;
            const char* const fim = pendente_.data() + pendente_.size();
            while (p < fim && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
            i = static_cast<std::size_t>(p - pendente_.data());
        }
        if (i + 1 >= pendente_.size()) {
            // Brancos entre linhas não contam para o tokenizador: não precisam esperar na memória.
            if (i == pendente_.size()) {
                pendente_.resize(varredura_);
                i = varredura_;
                if (busca_ > i) busca_ = i;
            }
            return Adiante::FaltaXml;
        }
        if (pendente_[i] != '<') return Adiante::Nada;
        const std::string_view s = pendente_;
        bool completo = false;
        if (s[i + 1] == '/') {
            const std::string_view nome = nomeLocalEm(s, i + 2, completo);
            if (!completo) return Adiante::FaltaXml;
            return nome == "sheetData" ? Adiante::FimDosDados : Adiante::Nada;
        }
        const std::string_view nome = nomeLocalEm(s, i + 1, completo);
        if (!completo) return Adiante::FaltaXml;
        if (nome != "row") return Adiante::Nada;
        const std::size_t fecha = s.find('>', i + 1);
        if (fecha == std::string_view::npos) return Adiante::FaltaXml;
        if (s[fecha - 1] != '/') return Adiante::Nada;
        i = fecha + 1;
        return Adiante::LinhaVazia;
    }

    // Onde começa o próximo "row>" a partir de de, ou npos. Procura pelo 'w', raro no XML das
    // células: o find de "row>" parava em cada 'r' (um "r=" por célula) e era um sexto da
    // thread da leitura.
    static std::size_t acharRowFecha(std::string_view s, std::size_t de) {
        if (s.size() < 4 || de > s.size() - 4) return std::string_view::npos;
        const char* const base = s.data();
        const char* const fim = base + s.size() - 1;  // o 'w' precisa do '>' depois dele
        const char* p = base + de + 2;
        while (p < fim) {
            p = static_cast<const char*>(std::memchr(p, 'w', static_cast<std::size_t>(fim - p)));
            if (!p) return std::string_view::npos;
            if (p[1] == '>' && p[-1] == 'o' && p[-2] == 'r') return static_cast<std::size_t>(p - 2 - base);
            ++p;
        }
        return std::string_view::npos;
    }

    // O fim do próximo "</row>" (ou "</prefixo:row>") a partir de busca_, ou npos.
    std::size_t proximoFimDeLinha() {
        const std::string_view s = pendente_;
        for (;;) {
            const std::size_t h = acharRowFecha(s, busca_);
            if (h == std::string_view::npos) {
                busca_ = s.size() < 4 ? 0 : s.size() - 3;
                return std::string_view::npos;
            }
            busca_ = h + 1;
            std::size_t k = h;
            if (k >= 1 && s[k - 1] == ':') {
                --k;
                while (k > 0 && letraDeNome(s[k - 1])) --k;
            }
            if (k >= 2 && s[k - 1] == '/' && s[k - 2] == '<') {
                busca_ = h + 4;
                return h + 4;
            }
        }
    }

    std::unique_ptr<FatiaLinhas> entregar(std::size_t fim, std::size_t resto) {
        auto fatia = novaFatia();
        // O XML vai para a fatia sem cópia; só o que passa do corte volta para pendente_,
        // no buffer que a fatia trazia.
        std::string& xml = fatia->xmlBruto();
        xml.swap(pendente_);
        pendente_.reserve(kReservaPendente);
        pendente_.assign(xml, resto, std::string::npos);
        xml.resize(fim);
        varredura_ = 0;
        busca_ = 0;
        linhas_ = 0;
        return fatia;
    }

    // O fim dos dados não apareceu onde o corte olha (depois de "</row >", de um comentário):
    // a última fatia leva o resto da parte, e o tokenizador acha o fim.
    std::unique_ptr<FatiaLinhas> entregarOResto() {
        fim_ = true;
        auto fatia = entregar(pendente_.size(), pendente_.size());
        fatia->marcarAteOFimDaParte();
        return fatia;
    }

    std::unique_ptr<FatiaLinhas> cortar() {
        try {
            return cortarAteUmFim();
        } catch (...) {
            if (!falhaLeitura_) throw;
            // As linhas inteiras antes da falha valem; ler além delas dá o erro.
            fim_ = true;
            auto fatia = entregar(varredura_, pendente_.size());
            fatia->definirFalhaDepois(falhaTraduzida());
            return fatia;
        }
    }

    std::unique_ptr<FatiaLinhas> cortarAteUmFim() {
        if (semDados_) {
            fim_ = true;
            return novaFatia();
        }
        for (;;) {
            std::size_t i = varredura_;
            const Adiante adiante = olharAdiante(i);
            if (adiante == Adiante::FimDosDados) {
                fim_ = true;
                return entregar(i, pendente_.size());
            }
            if (adiante == Adiante::LinhaVazia) {
                varredura_ = i;
                if (++linhas_ >= kLinhasPorFatia) return entregar(i, i);
                continue;
            }
            if (adiante == Adiante::FaltaXml) {
                if (pendente_.size() > kBytesSemFimDeLinha) throw FatiaDependente{};
                if (!trazerMais()) return entregarOResto();
                continue;
            }
            if (busca_ < varredura_) busca_ = varredura_;
            const std::size_t fimLinha = proximoFimDeLinha();
            if (fimLinha == std::string_view::npos) {
                if (pendente_.size() > kBytesSemFimDeLinha) throw FatiaDependente{};
                if (!trazerMais()) return entregarOResto();
                continue;
            }
            varredura_ = fimLinha;
            if (++linhas_ >= kLinhasPorFatia || fimLinha >= kBytesPorFatia) return entregar(fimLinha, fimLinha);
        }
    }
    using FatiaDependente = LeitorPlanilhaXlsx::FatiaDependente;

    // Dali em diante, o leitor de linhas em ordem, desde a primeira linha não confirmada.
    void recomecarEmOrdem() {
        fluxo_.reset();
        std::string().swap(pendente_);
        primeiraSequencial_ = ordem_;
        sequencial_ = fatiasSequenciais(
            [this]() -> std::unique_ptr<LeitorLinhas> {
                return std::make_unique<LeitorPlanilhaXlsx>(zip_, parte_, nome_, contexto_);
            },
            contexto_.textos, confirmadas_, ordem_, zip_.caminho());
    }

    ArquivoZip& zip_;
    std::string parte_;
    std::string nome_;
    const ContextoXlsx& contexto_;
    std::optional<LeitorParte> fluxo_;
    int profundidade_ = 2;
    bool iniciado_ = false;
    bool semDados_ = false;
    bool fim_ = false;
    std::string pendente_;       // XML inflado ainda sem fatia, do começo da fatia em diante
    std::size_t varredura_ = 0;  // logo depois do último fim de linha contado
    std::size_t busca_ = 0;      // onde a procura de "row>" continua
    int linhas_ = 0;             // linhas contadas na fatia em curso
    std::uint64_t ordem_ = 0;
    std::uint64_t proximaConfirmar_ = 0;
    std::uint64_t confirmadas_ = 0;  // linhas das fatias confirmadas
    int ultimaLinha_ = 0;
    std::unique_ptr<LeitorFatias> sequencial_;
    std::uint64_t primeiraSequencial_ = 0;
    std::exception_ptr falhaLeitura_;
    std::vector<std::unique_ptr<FatiaLinhas>> usadas_;
};

class FatiasSequenciais final : public LeitorFatias {
public:
    FatiasSequenciais(std::function<std::unique_ptr<LeitorLinhas>()> abrir, const TextosCompartilhados* textos,
                      std::uint64_t pular, std::uint64_t primeiraOrdem, std::filesystem::path caminhoZip)
        : abrir_(std::move(abrir)),
          textos_(textos),
          pular_(pular),
          ordem_(primeiraOrdem),
          caminhoZip_(std::move(caminhoZip)) {}

    std::unique_ptr<FatiaLinhas> proximaFatia() override {
        if (fim_) return nullptr;
        std::unique_ptr<FatiaLinhas> fatia = reaproveitada(usadas_);
        fatia->definirOrdem(ordem_);
        fatia->usarTextos(textos_);
        fatia->marcarDecodificada();
        try {
            traduzirFalhaZip(caminhoZip_, [&] {
                if (!leitor_) leitor_ = abrir_ ? abrir_() : nullptr;
                if (!leitor_) {
                    fim_ = true;
                    return;
                }
                for (LinhaXlsx pulada; pular_ > 0; --pular_)
                    if (!leitor_->proximaLinha(pulada)) {
                        fim_ = true;
                        return;
                    }
                while (fatia->quantidade() < kLinhasPorFatia) {
                    if (!leitor_->proximaLinha(fatia->proximaLinhaXlsx())) {
                        fim_ = true;
                        return;
                    }
                    fatia->contarLinhaXlsx();
                }
            });
        } catch (...) {
            fatia->definirFalhaDepois(std::current_exception());  // a linha que não se completou não conta
            fim_ = true;
        }
        if (fim_ && fatia->quantidade() == 0 && !fatia->falhaDepois()) return nullptr;
        ++ordem_;
        return fatia;
    }

    void decodificar(FatiaLinhas&) const override {}
    bool confirmar(FatiaLinhas&) override { return true; }
    bool linhasCompletas() const override { return true; }
    void devolver(std::unique_ptr<FatiaLinhas> fatia) override { guardar(usadas_, std::move(fatia)); }

private:
    std::vector<std::unique_ptr<FatiaLinhas>> usadas_;
    std::function<std::unique_ptr<LeitorLinhas>()> abrir_;
    const TextosCompartilhados* textos_;
    std::uint64_t pular_;
    std::uint64_t ordem_;
    std::filesystem::path caminhoZip_;
    std::unique_ptr<LeitorLinhas> leitor_;
    bool fim_ = false;
};

}  // namespace

std::unique_ptr<LeitorFatias> fatiasXlsx(ArquivoZip& zip, const std::string& parte, std::string nomePlanilhaUtf8,
                                         const ContextoXlsx& contexto) {
    return std::make_unique<FatiasXlsx>(zip, parte, std::move(nomePlanilhaUtf8), contexto);
}

std::unique_ptr<LeitorFatias> fatiasSequenciais(std::function<std::unique_ptr<LeitorLinhas>()> abrir,
                                                const TextosCompartilhados* textos, std::uint64_t pular,
                                                std::uint64_t primeiraOrdem, const std::filesystem::path& caminhoZip) {
    return std::make_unique<FatiasSequenciais>(std::move(abrir), textos, pular, primeiraOrdem, caminhoZip);
}

}  // namespace orbe::planilha
