#include "xlsx/xlsx_planilha.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/erro.h"
#include "base/texto_util.h"
#include "comum/formato_data.h"
#include "comum/formula_sem_resultado.h"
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
    // colunas puladas ficam vazias (limpar() só vai até `colunas`)
    for (int i = linha.colunas; i < coluna - 1; ++i) esvaziar(linha.celulas[static_cast<std::size_t>(i)]);
    if (coluna > linha.colunas) linha.colunas = coluna;
    CelulaXlsx& cel = linha.celulas[indice];
    esvaziar(cel);
    return cel;
}

void LinhaXlsx::limpar() {
    for (int i = 0; i < colunas; ++i) esvaziar(celulas[static_cast<std::size_t>(i)]);
    colunas = 0;
    numero = 0;
}

LeitorPlanilhaXlsx::LeitorPlanilhaXlsx(ArquivoZip& zip, const std::string& parte, std::string nomePlanilhaUtf8,
                                       const ContextoXlsx& contexto)
    : contexto_(contexto),
      nomePlanilhaUtf8_(std::move(nomePlanilhaUtf8)),
      parte_(zip.abrirParteEmFluxo(parte)),
      xml_([this](char* d, std::size_t n) { return parte_.ler(d, n); },
           "O arquivo " + contexto.arquivoUtf8 + ", planilha \"" + nomePlanilhaUtf8_ + "\"") {}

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
    if (numeroLinha == 0) numeroLinha = ultimaLinha_ + 1;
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
        if (numero == 0) numero = ultimaLinha_ + 1;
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

}  // namespace orbe::planilha
