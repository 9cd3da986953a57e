#include "xlsx/xlsx_estrutura.h"

#include <map>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "comum/pasta_ilegivel.h"
#include "xlsx/xlsx_expat.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

const std::string kPastaDeNomeComum = "xl/workbook.xml";

bool terminaEm(std::string_view s, std::string_view fim) { return s.ends_with(fim); }

struct Relacao {
    std::string tipo;
    std::string alvo;
    bool externa = false;
};

class LeitorRelacoes : public ManipuladorXml {
public:
    std::map<std::string, Relacao> porId;
    std::vector<Relacao> emOrdem;
    void inicio(std::string_view nome, const char** atributos) override {
        if (nome != "Relationship") return;
        const char* id = atributoXml(atributos, "Id");
        const char* tipo = atributoXml(atributos, "Type");
        const char* alvo = atributoXml(atributos, "Target");
        const char* modo = atributoXml(atributos, "TargetMode");
        if (!id || !tipo || !alvo) return;
        Relacao r{tipo, alvo, modo && std::string_view(modo) == "External"};
        porId.emplace(id, r);
        emOrdem.push_back(std::move(r));
    }
    void fim(std::string_view) override {}
};

class LeitorPasta : public ManipuladorXml {
public:
    std::vector<FolhaDeclarada> folhas;
    bool data1904 = false;
    void inicio(std::string_view nome, const char** atributos) override {
        if (nome == "sheet") {
            const char* n = atributoXml(atributos, "name");
            const char* id = atributoXml(atributos, "id");
            folhas.push_back({n ? n : "", id ? id : ""});
        } else if (nome == "workbookPr") {
            const char* d = atributoXml(atributos, "date1904");
            if (d) data1904 = std::string_view(d) == "1" || std::string_view(d) == "true";
        }
    }
    void fim(std::string_view) override {}
};

LeitorRelacoes lerRelacoes(ArquivoZip& zip, const std::string& parte) {
    LeitorRelacoes r;
    if (!zip.contem(parte)) return r;
    lerParteXml(zip, parte, r);
    return r;
}

// Só o nome da raiz: a leitura para no primeiro elemento.
class LeitorRaiz : public ManipuladorXml {
public:
    struct Lida {};
    std::string nome;
    void inicio(std::string_view n, const char**) override {
        nome = n;
        throw Lida{};
    }
    void fim(std::string_view) override {}
};

std::string raizDaParte(ArquivoZip& zip, const std::string& parte) {
    LeitorRaiz raiz;
    try {
        lerParteXml(zip, parte, raiz);
    } catch (const LeitorRaiz::Lida&) {
    } catch (const Erro&) {
    }
    return raiz.nome;
}

std::string pastaDe(const std::string& parte) {
    auto p = parte.rfind('/');
    return p == std::string::npos ? std::string() : parte.substr(0, p + 1);
}

std::string relacoesDe(const std::string& parte) {
    auto p = parte.rfind('/');
    std::string pasta = p == std::string::npos ? std::string() : parte.substr(0, p + 1);
    std::string nome = p == std::string::npos ? parte : parte.substr(p + 1);
    return pasta + "_rels/" + nome + ".rels";
}

int valorHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// O alvo é um URI: "%20" é o espaço do nome da parte. Um "%" sem dois algarismos fica como está.
std::string decodificarPercentual(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int alto = s[i] == '%' && i + 2 < s.size() ? valorHexa(s[i + 1]) : -1;
        const int baixo = alto >= 0 ? valorHexa(s[i + 2]) : -1;
        if (baixo < 0) {
            r += s[i];
            continue;
        }
        r += static_cast<char>(alto * 16 + baixo);
        i += 2;
    }
    return r;
}

}  // namespace

std::string resolverAlvo(const std::string& pastaOrigem, const std::string& alvo) {
    std::string caminho = !alvo.empty() && alvo[0] == '/' ? alvo.substr(1) : pastaOrigem + alvo;
    std::vector<std::string> partes;
    std::size_t i = 0;
    while (i <= caminho.size()) {
        auto j = caminho.find('/', i);
        if (j == std::string::npos) j = caminho.size();
        std::string seg = decodificarPercentual(std::string_view(caminho).substr(i, j - i));
        if (seg == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (!seg.empty() && seg != ".") {
            partes.push_back(seg);
        }
        i = j + 1;
    }
    std::string r;
    for (const auto& s : partes) {
        if (!r.empty()) r += '/';
        r += s;
    }
    return r;
}

std::string partePastaXlsx(ArquivoZip& zip, const std::string& padrao) {
    LeitorRelacoes raiz = lerRelacoes(zip, "_rels/.rels");
    for (const auto& r : raiz.emOrdem)
        if (!r.externa && terminaEm(r.tipo, "/officeDocument")) return resolverAlvo("", r.alvo);
    return padrao;
}

bool contemPastaXlsx(ArquivoZip& zip) {
    if (zip.contem(kPastaDeNomeComum)) return true;
    std::string parte;
    try {
        parte = partePastaXlsx(zip);
    } catch (const Erro&) {
        return false;
    }
    // Com outro nome, a raiz diz se é uma pasta (e não um texto ou uma apresentação).
    return zip.contem(parte) && raizDaParte(zip, parte) == "workbook";
}

EstruturaXlsx lerEstruturaXlsx(ArquivoZip& zip) {
    const auto& caminho = zip.caminho();
    const std::string partePasta = partePastaXlsx(zip);
    if (!zip.contem(partePasta))
        throw Erro(mensagemNaoEPastaTrabalho(caminho, "Falta a parte " + partePasta + " (a pasta de trabalho)."));

    LeitorPasta pasta;
    lerParteXml(zip, partePasta, pasta);
    return montarEstruturaPacote(zip, partePasta, pasta.folhas, pasta.data1904);
}

EstruturaXlsx montarEstruturaPacote(ArquivoZip& zip, const std::string& partePasta,
                                    const std::vector<FolhaDeclarada>& folhas, bool data1904) {
    const auto& caminho = zip.caminho();
    LeitorRelacoes rel = lerRelacoes(zip, relacoesDe(partePasta));
    std::string origem = pastaDe(partePasta);

    EstruturaXlsx e;
    e.data1904 = data1904;
    for (const auto& r : rel.emOrdem) {
        if (r.externa) continue;
        if (terminaEm(r.tipo, "/sharedStrings") && e.parteTextos.empty()) e.parteTextos = resolverAlvo(origem, r.alvo);
        if (terminaEm(r.tipo, "/styles") && e.parteEstilos.empty()) e.parteEstilos = resolverAlvo(origem, r.alvo);
    }
    for (const auto& f : folhas) {
        auto it = rel.porId.find(f.idRelacao);
        if (it == rel.porId.end())
            throw Erro(mensagemNaoEPastaTrabalho(
                caminho, "A planilha \"" + f.nomeUtf8 + "\" não tem a relação " + f.idRelacao + "."));
        if (!terminaEm(it->second.tipo, "/worksheet")) continue;  // gráfico, diálogo, macro
        std::string parte = resolverAlvo(origem, it->second.alvo);
        if (it->second.externa || !zip.contem(parte))
            throw Erro(mensagemNaoEPastaTrabalho(
                caminho, "A planilha \"" + f.nomeUtf8 + "\" aponta para a parte " + it->second.alvo +
                             ", que não existe no arquivo."));
        e.planilhas.push_back({win1252DeUtf8(f.nomeUtf8), f.nomeUtf8, parte});
    }
    if (e.planilhas.empty()) throw Erro(mensagemNaoEPastaTrabalho(caminho, "A pasta não tem nenhuma planilha."));
    if (!e.parteTextos.empty() && !zip.contem(e.parteTextos)) e.parteTextos.clear();
    if (!e.parteEstilos.empty() && !zip.contem(e.parteEstilos)) e.parteEstilos.clear();
    return e;
}

}  // namespace orbe::planilha
