// Gera uma pesquisa classe V de SBGR, março de 2020, como a grava um programa de escritório:
// textos na tabela de textos compartilhados, datas e horas como números com formato.
// Uso: orbe-gerar-pesquisa DESTINO.xlsx ENTREVISTAS FALHAS_POR_MIL [linhas]
// Com FALHAS_POR_MIL = 0 nenhuma célula é recusada; com 10, 1% das células o são; com 1000,
// toda célula que uma regra pode recusar o é (47 por linha: nome e contato do passageiro
// não têm recusa). Com "linhas", a proporção é de entrevistas: cada entrevista sorteada tem
// de uma a três células recusadas.
// Imprime na saída o número de células com falha (as críticas que a validação deve dar).

#include "base/texto_util.h"
#include "bench/gerador_pesquisa.h"

#include <zip.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/catalogos_itens.h"

namespace {

namespace fs = std::filesystem;
using orbe::bench::Arquivo;
using orbe::bench::colunaLetras;

constexpr int kColunas = 49;
constexpr int kNotas = 31;

// Itens de conexão da classe V (posições 1, 2, 3, 15, 20, 21, 22, 23, 26, 27): vazios em conexão.
bool itemDeConexao(int p) {
    constexpr std::array<int, 10> itens = {1, 2, 3, 15, 20, 21, 22, 23, 26, 27};
    for (int i : itens)
        if (i == p) return true;
    return false;
}

// Perfis de entrevistas que a validação aceita (tirados do exemplo).
struct Perfil {
    const char* local;
    const char* tipoVoo;
    const char* empresa;
    const char* destino;
    bool conexao;
};
constexpr std::array<Perfil, 6> kPerfis = {{
    {"Embarque doméstico", "D", "GLO", "SP", false},
    {"Embarque doméstico", "D", "AZU", "MG", false},
    {"Embarque internacional", "I", "TAP", "PRT", false},
    {"Portão 12", "D", "PTB", "SC", false},
    {"Embarque internacional", "I", "AAL", "USA", true},
    {"Embarque doméstico", "D", "TAM", "AM", false},
}};
constexpr std::array<const char*, 12> kNomes = {"João", "Maria", "Pedro", "Lucía", "Rafael", "Sofia",
                                                 "Carlos", "Helena", "Tiago", "Beatriz", "Noah", "Luana"};
constexpr std::array<const char*, 10> kSobrenomes = {"Pereira", "das Dores", "Álvares", "Fernández", "Gomes",
                                                     "Tanaka", "Nunes", "Costa", "Lima", "Rocha"};
constexpr std::array<const char*, 3> kPesquisadores = {"Ana Luíza Prado", "Bruno Sá", "Carla D'Ávila"};

std::uint32_t misturar(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

// Uma célula: vazia, número (com estilo 0 geral, 1 data, 2 hora) ou texto.
struct Celula {
    enum class Tipo { Vazia, Numero, Texto } tipo = Tipo::Vazia;
    double numero = 0;
    int estilo = 0;
    std::string texto;
};

Celula numero(double v, int estilo = 0) { return {Celula::Tipo::Numero, v, estilo, {}}; }
Celula texto(std::string v) { return {Celula::Tipo::Texto, 0, 0, std::move(v)}; }

// A célula correta da entrevista i (1..), coluna c (0..48).
Celula celulaCorreta(int i, int c) {
    const Perfil& perfil = kPerfis[static_cast<std::size_t>(i) % kPerfis.size()];
    std::uint32_t h = misturar(static_cast<std::uint64_t>(i) * 64 + static_cast<std::uint64_t>(c));
    if (c < kNotas) {
        int p = c + 1;
        if (perfil.conexao && itemDeConexao(p)) return {};
        return numero(p >= 29 ? static_cast<double>(h % 11) : 1.0 + h % 5);
    }
    const double dia = 43891.0 + static_cast<double>(i % 31);  // 01/03/2020 em diante
    const std::string nome = std::string(kNomes[static_cast<std::size_t>(i) % kNomes.size()]) + " " +
                             kSobrenomes[static_cast<std::size_t>(i / 12) % kSobrenomes.size()];
    switch (c - kNotas + 1) {
        case 1: return texto("SBGR");
        case 2:
        case 3: return numero(dia, 1);
        case 4: return numero((6 * 3600 + 60 * ((i * 37) % 900)) / 86400.0, 2);
        case 5: return texto(perfil.local);
        case 6: return texto(kPesquisadores[static_cast<std::size_t>(i / 7) % kPesquisadores.size()]);
        case 7: return texto(nome + " " + std::to_string(i));
        case 8: return texto("(11) 9" + std::to_string(10000000 + i));
        case 9: return texto(i % 2 ? "F" : "M");
        case 10: return numero(1 + i % 7);
        case 11: return numero(1 + i % 6);
        case 12: return texto(perfil.tipoVoo);
        case 13: return numero(100 + i % 9000);
        case 14: return texto(perfil.empresa);
        case 15: return numero(1 + i % 3);
        case 16: return texto(perfil.destino);
        case 17: return numero(1 + i % 7);
        default: return texto(perfil.conexao ? "S" : "N");
    }
}

// A célula com falha no lugar da correta; vazia quando a coluna não tem falha aqui
// (as colunas de data, hora e pesquisador ficam certas: a crítica as copia).
std::optional<Celula> celulaComFalha(int i, int c) {
    const Perfil& perfil = kPerfis[static_cast<std::size_t>(i) % kPerfis.size()];
    if (c < kNotas) {
        int p = c + 1;
        if (perfil.conexao && itemDeConexao(p)) return numero(3);  // nota dada em conexão
        return numero(p >= 29 ? 12 : 6);
    }
    switch (c - kNotas + 1) {
        case 1: return texto("SBXX");
        case 2: return numero(43922, 1);  // abril
        case 9: return texto("X");
        case 14: return texto("XYZ");
        case 16: return texto("Pernambuco");
        default: return std::nullopt;
    }
}

// Toda célula que a validação pode recusar, recusada (a pesquisa de 1000 por mil); vazio nas
// duas que nenhuma regra recusa (nome e contato do passageiro).
std::optional<Celula> celulaSempreRecusada(int i, int c) {
    if (c < kNotas) return numero(c + 1 >= 29 ? 12 : 6);
    switch (c - kNotas + 1) {
        case 1: return texto("SBXX");
        case 2:
        case 3: return numero(43922, 1);  // abril
        case 4: return texto("99:99");
        case 5: return Celula{};  // local em branco
        case 6: return texto("A");
        case 7:
        case 8: return std::nullopt;
        case 9: return texto("X");
        case 10:
        case 11:
        case 17: return numero(99);
        case 12: return texto("X");
        case 13: return texto(orbe::concatenar({"V", std::to_string(i % 10)}));
        case 14: return texto("XYZ");
        case 15: return texto("X");
        case 16: return texto("Pernambuco");
        default: return texto("X");
    }
}

void escaparXml(std::string& saida, std::string_view texto) {
    for (char ch : texto) {
        if (ch == '&') saida += "&amp;";
        else if (ch == '<') saida += "&lt;";
        else if (ch == '>') saida += "&gt;";
        else saida += ch;
    }
}

void acrescentarNumero(std::string& saida, double v) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    saida.append(b, r.ptr);
}

// Tabela de textos compartilhados: cada texto uma vez, no índice em que foi gravado.
class TabelaTextos {
public:
    explicit TabelaTextos(std::FILE* saida) : saida_(saida) {}
    std::size_t indice(const std::string& texto, bool repetivel) {
        if (repetivel) {
            auto it = indices_.find(texto);
            if (it != indices_.end()) return it->second;
        }
        std::string e = "<si><t>";
        escaparXml(e, texto);
        e += "</t></si>";
        std::fwrite(e.data(), 1, e.size(), saida_);
        ++usos_;
        if (repetivel) indices_.emplace(texto, total_);
        return total_++;
    }
    std::size_t total() const { return total_; }
    std::size_t usos() const { return usos_; }
    void contarUso() { ++usos_; }

private:
    std::FILE* saida_;
    std::unordered_map<std::string, std::size_t> indices_;
    std::size_t total_ = 0;
    std::size_t usos_ = 0;
};

// Por linha: a entrevista i tem falha com a chance pedida, em 1 a 3 colunas que podem tê-la.
std::array<bool, kColunas> colunasComFalha(int i, int falhasPorMil) {
    std::array<bool, kColunas> falha{};
    const std::uint32_t h = misturar(static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ull + 17);
    if (static_cast<int>(h % 1000) >= falhasPorMil) return falha;
    const int quantas = 1 + static_cast<int>((h >> 10) % 3);
    int escolhidas = 0;
    // Passo 5 (primo com 49): todas as colunas entram na volta.
    for (int k = 0, c = static_cast<int>((h >> 12) % kColunas); k < kColunas && escolhidas < quantas;
         ++k, c = (c + 5) % kColunas) {
        if (!celulaComFalha(i, c)) continue;
        falha[static_cast<std::size_t>(c)] = true;
        ++escolhidas;
    }
    return falha;
}

std::size_t gravarPartes(const std::string& planilhaTmp, const std::string& textosTmp, int entrevistas,
                         int falhasPorMil, bool porLinha, std::size_t& textosUnicos, std::size_t& usosTextos) {
    Arquivo planilha(std::fopen(planilhaTmp.c_str(), "wb"));
    Arquivo textos(std::fopen(textosTmp.c_str(), "wb"));
    if (!planilha || !textos) throw std::runtime_error("não foi possível gravar os temporários");
    std::fprintf(planilha.get(),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://"
                 "schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships\"><dimension ref=\"A1:AW%d\"/><sheetData>",
                 entrevistas + 1);
    TabelaTextos tabela(textos.get());
    std::vector<std::string> letras;
    for (int c = 0; c < kColunas; ++c) letras.push_back(colunaLetras(c));
    std::size_t falhas = 0;
    std::string linha;
    for (int i = 0; i <= entrevistas; ++i) {
        std::string l = std::to_string(i + 1);
        linha = "<row r=\"" + l + "\" spans=\"1:49\">";
        const std::array<bool, kColunas> daLinha = porLinha && i > 0 ? colunasComFalha(i, falhasPorMil)
                                                                      : std::array<bool, kColunas>{};
        for (int c = 0; c < kColunas; ++c) {
            Celula v;
            if (i == 0) {
                v = texto(orbe::itensNota(5, static_cast<std::uint8_t>(c + 1)).str());
            } else {
                v = celulaCorreta(i, c);
                std::optional<Celula> f;
                if (falhasPorMil >= 1000) {
                    f = celulaSempreRecusada(i, c);
                } else {
                    std::uint32_t sorteio = misturar((static_cast<std::uint64_t>(i) << 8) ^ 0x5bd1e995u ^
                                                     static_cast<std::uint64_t>(c));
                    // Só 36 das 49 colunas levam falha: a chance nelas sobe para dar a proporção pedida.
                    f = celulaComFalha(i, c);
                    const bool falha = porLinha ? daLinha[static_cast<std::size_t>(c)]
                                                : static_cast<int>(sorteio % 36000) < falhasPorMil * kColunas;
                    if (f && !falha) f.reset();
                }
                if (f) {
                    v = std::move(*f);
                    ++falhas;
                }
            }
            if (v.tipo == Celula::Tipo::Vazia) continue;
            linha += "<c r=\"";
            linha += letras[static_cast<std::size_t>(c)];
            linha += l;
            linha += '"';
            if (v.tipo == Celula::Tipo::Numero) {
                if (v.estilo) linha += " s=\"" + std::to_string(v.estilo) + "\"";
                linha += "><v>";
                acrescentarNumero(linha, v.numero);
                linha += "</v></c>";
            } else {
                bool unico = i > 0 && (c == 37 || c == 38);
                std::size_t k = tabela.indice(v.texto, !unico);
                if (!unico) tabela.contarUso();
                linha += " t=\"s\"><v>" + std::to_string(k) + "</v></c>";
            }
        }
        linha += "</row>";
        std::fwrite(linha.data(), 1, linha.size(), planilha.get());
    }
    std::fputs("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/></worksheet>",
               planilha.get());
    if (std::ferror(planilha.get()) || std::ferror(textos.get())) throw std::runtime_error("erro de gravação");
    textosUnicos = tabela.total();
    usosTextos = tabela.usos();
    return falhas;
}

void gerar(const fs::path& destino, int entrevistas, int falhasPorMil, bool porLinha) {
    const std::string planilhaTmp = destino.string() + ".sheet1.xml";
    const std::string corpoTmp = destino.string() + ".sst.corpo";
    const std::string textosTmp = destino.string() + ".sharedStrings.xml";
    std::size_t unicos = 0, usos = 0;
    std::size_t falhas = gravarPartes(planilhaTmp, corpoTmp, entrevistas, falhasPorMil, porLinha, unicos, usos);
    {
        // A tabela leva count e uniqueCount no início, como a gravam os programas de escritório.
        Arquivo textos(std::fopen(textosTmp.c_str(), "wb"));
        Arquivo corpo(std::fopen(corpoTmp.c_str(), "rb"));
        if (!textos || !corpo) throw std::runtime_error("não foi possível gravar a tabela de textos");
        std::fprintf(textos.get(),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"http://schemas."
                     "openxmlformats.org/spreadsheetml/2006/main\" count=\"%zu\" uniqueCount=\"%zu\">",
                     usos, unicos);
        std::vector<char> buf(1 << 16);
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), corpo.get())) std::fwrite(buf.data(), 1, n, textos.get());
        std::fputs("</sst>", textos.get());
        if (std::ferror(textos.get())) throw std::runtime_error("erro de gravação");
    }
    fs::remove(corpoTmp);

    orbe::bench::empacotarPesquisaXlsx(destino, planilhaTmp, textosTmp);
    fs::remove(planilhaTmp);
    fs::remove(textosTmp);
    std::printf("%zu\n", falhas);
}

}  // namespace

int main(int argc, char** argv) {
    const bool porLinha = argc == 5 && std::string_view(argv[4]) == "linhas";
    if (argc != 4 && !porLinha) {
        std::fprintf(stderr, "Uso: %s DESTINO.xlsx ENTREVISTAS FALHAS_POR_MIL [linhas]\n", argv[0]);
        return 64;
    }
    try {
        gerar(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), porLinha);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
