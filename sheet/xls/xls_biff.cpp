#include "xls/xls_biff.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "comum/formato_data.h"
#include "comum/formula_sem_resultado.h"
#include "comum/pasta_ilegivel.h"
#include "xls/xls_bytes.h"
#include "xls/xls_pagina_codigo.h"

namespace orbe::planilha {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kSharedFormula = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kVersaoBiff8 = 0x0600;
constexpr std::uint16_t kVersaoBiff5 = 0x0500;  // também a do Excel 95 (BIFF7)
// O BOF do Excel 2.x, 3.0 e 4.0.
constexpr std::uint16_t kBofBiff2 = 0x0009;
constexpr std::uint16_t kBofBiff3 = 0x0209;
constexpr std::uint16_t kBofBiff4 = 0x0409;

using bytes::u16;
using bytes::u32;


}  // namespace

double numeroDeRk(std::uint32_t rk) {
    double valor = 0;
    if (rk & 0x02) {
        valor = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&valor, &bits, sizeof valor);
    }
    return (rk & 0x01) ? valor / 100 : valor;
}

namespace {

struct Registro {
    std::uint16_t tipo = 0;
    std::string_view dados;
};

// Falso no fim do fluxo; um registro que passa do fim é estrutura quebrada.
bool proximoRegistro(std::string_view fluxo, std::size_t& posicao, Registro& registro, bool& truncado) {
    truncado = false;
    if (posicao >= fluxo.size()) return false;
    if (posicao + 4 > fluxo.size()) {
        truncado = true;
        return false;
    }
    registro.tipo = u16(fluxo, posicao);
    std::size_t tamanho = u16(fluxo, posicao + 2);
    if (posicao + 4 + tamanho > fluxo.size()) {
        truncado = true;
        return false;
    }
    registro.dados = fluxo.substr(posicao + 4, tamanho);
    posicao += 4 + tamanho;
    return true;
}

// Caracteres de 8 bits (Latin-1) ou 16 bits (UTF-16LE) do arquivo.
std::u16string utf16Biff(std::string_view bytes, bool dezesseisBits) {
    std::u16string utf16;
    if (dezesseisBits) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) utf16 += static_cast<char16_t>(u16(bytes, i));
    } else {
        for (char c : bytes) utf16 += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return utf16;
}

// Texto do BIFF8 com `tamanhoContagem` bytes de contagem e o byte de opções depois.
std::optional<std::u16string> textoBiff8(std::string_view dados, std::size_t inicio, std::size_t tamanhoContagem) {
    if (dados.size() < inicio + tamanhoContagem + 1) return std::nullopt;
    const std::size_t quantidade =
        tamanhoContagem == 1 ? static_cast<unsigned char>(dados[inicio]) : u16(dados, inicio);
    const std::size_t opcoes = inicio + tamanhoContagem;
    const bool dezesseisBits = (static_cast<unsigned char>(dados[opcoes]) & 1) != 0;
    const std::size_t bytes = quantidade * (dezesseisBits ? 2 : 1);
    if (opcoes + 1 + bytes > dados.size()) return std::nullopt;
    return utf16Biff(dados.substr(opcoes + 1, bytes), dezesseisBits);
}

// Leitura dos textos compartilhados através dos registros CONTINUE: os caracteres de um
// texto podem seguir no próximo registro, que então recomeça pelo byte de opções.
class CursorPartes {
public:
    explicit CursorPartes(const std::vector<std::string_view>& partes) : partes_(partes) {}

    bool fim() {
        while (indice_ < partes_.size() && posicao_ >= partes_[indice_].size()) {
            ++indice_;
            posicao_ = 0;
        }
        return indice_ >= partes_.size();
    }

    bool byte(std::uint8_t& valor) {
        if (fim()) return false;
        valor = static_cast<std::uint8_t>(partes_[indice_][posicao_++]);
        return true;
    }

    bool u16(std::uint16_t& valor) {
        std::uint8_t a = 0, b = 0;
        if (!byte(a) || !byte(b)) return false;
        valor = static_cast<std::uint16_t>(a | (b << 8));
        return true;
    }

    bool u32(std::uint32_t& valor) {
        std::uint16_t a = 0, b = 0;
        if (!u16(a) || !u16(b)) return false;
        valor = a | (static_cast<std::uint32_t>(b) << 16);
        return true;
    }

    bool pular(std::uint64_t bytes) {
        while (bytes > 0) {
            if (fim()) return false;
            auto disponivel = partes_[indice_].size() - posicao_;
            auto passo = static_cast<std::size_t>(std::min<std::uint64_t>(disponivel, bytes));
            posicao_ += passo;
            bytes -= passo;
        }
        return true;
    }

    bool caracteres(std::size_t quantidade, bool dezesseisBits, std::u16string& saida) {
        for (std::size_t i = 0; i < quantidade; ++i) {
            if (indice_ >= partes_.size()) return false;
            if (posicao_ >= partes_[indice_].size()) {
                // Continuação no meio dos caracteres: novo byte de opções.
                std::uint8_t opcoes = 0;
                if (!byte(opcoes)) return false;
                dezesseisBits = (opcoes & 1) != 0;
            }
            if (dezesseisBits) {
                std::uint16_t c = 0;
                if (!u16(c)) return false;
                saida += static_cast<char16_t>(c);
            } else {
                std::uint8_t c = 0;
                if (!byte(c)) return false;
                saida += static_cast<char16_t>(c);
            }
        }
        return true;
    }

private:
    const std::vector<std::string_view>& partes_;
    std::size_t indice_ = 0;
    std::size_t posicao_ = 0;
};

ValorCelula valorLogicoOuErro(bool ehErro, std::uint8_t valor) {
    ValorCelula v;
    if (ehErro) {
        v.tipo = ValorCelula::Tipo::Erro;
        v.texto = codigoErroBiff(valor);
    } else {
        v.tipo = ValorCelula::Tipo::Logico;
        v.logico = valor != 0;
    }
    return v;
}

ValorCelula valorTexto(std::string texto) {
    ValorCelula v;
    v.texto = std::move(texto);
    v.tipo = v.texto.empty() ? ValorCelula::Tipo::Vazio : ValorCelula::Tipo::Texto;
    return v;
}

}  // namespace

std::string codigoErroBiff(std::uint8_t codigo) {
    switch (codigo) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        case 0x2A: return "#N/A";
        case 0x2B: return "#GETTING_DATA";
        default: return "#VALUE!";
    }
}

bool comecaComoBiffAntigo(std::string_view inicio) {
    if (inicio.size() < 4) return false;
    const std::uint16_t tipo = u16(inicio, 0), tamanho = u16(inicio, 2);
    return (tipo == kBofBiff2 || tipo == kBofBiff3 || tipo == kBofBiff4) && tamanho >= 4 && tamanho <= 16;
}

std::optional<std::u16string> PastaBiff::textoCurto(std::string_view dados, std::size_t inicio) const {
    if (biff8_) return textoBiff8(dados, inicio, 1);
    if (dados.size() < inicio + 1) return std::nullopt;
    const std::size_t bytes = static_cast<unsigned char>(dados[inicio]);
    if (inicio + 1 + bytes > dados.size()) return std::nullopt;
    return utf16DaPaginaDeCodigo(paginaCodigo_, dados.substr(inicio + 1, bytes));
}

std::optional<std::u16string> PastaBiff::textoLongo(std::string_view dados, std::size_t inicio) const {
    if (biff8_) return textoBiff8(dados, inicio, 2);
    if (dados.size() < inicio + 2) return std::nullopt;
    const std::size_t bytes = u16(dados, inicio);
    if (inicio + 2 + bytes > dados.size()) return std::nullopt;
    return utf16DaPaginaDeCodigo(paginaCodigo_, dados.substr(inicio + 2, bytes));
}

std::string PastaBiff::textoNoModo(std::u16string_view utf16) const {
    return modo_ == ModoTexto::Utf8 ? utf8DeUtf16(utf16) : win1252DeUtf16(utf16);
}

std::optional<std::string> PastaBiff::textoLongoNoModo(std::string_view dados, std::size_t inicio) const {
    auto utf16 = textoLongo(dados, inicio);
    if (!utf16) return std::nullopt;
    return textoNoModo(*utf16);
}

PastaBiff::PastaBiff(const std::filesystem::path& caminho, std::string fluxoWorkbook, ModoTexto modo)
    : caminho_(caminho), fluxo_(std::move(fluxoWorkbook)), modo_(modo) {
    std::size_t posicao = 0;
    Registro r;
    bool truncado = false;
    if (comecaComoBiffAntigo(fluxo_)) falhar(std::string(kMotivoAnteriorAoExcel5));
    if (!proximoRegistro(fluxo_, posicao, r, truncado) || r.tipo != kBof || r.dados.size() < 4)
        falhar("o fluxo da pasta de trabalho não começa por um registro BOF");
    const std::uint16_t versao = u16(r.dados, 0);
    if (versao < kVersaoBiff5) falhar(std::string(kMotivoAnteriorAoExcel5));
    if (versao != kVersaoBiff5 && versao != kVersaoBiff8)
        falhar("a versão do formato no registro BOF (" + std::to_string(versao) + ") é desconhecida");
    biff8_ = versao == kVersaoBiff8;
    std::map<std::uint16_t, bool> formatoProprioData;
    std::vector<std::string_view> partesSst;
    bool naSst = false;
    while (true) {
        if (!proximoRegistro(fluxo_, posicao, r, truncado)) falhar("a pasta de trabalho está truncada");
        if (r.tipo == kEof) break;
        if (naSst && r.tipo == kContinue) {
            partesSst.push_back(r.dados);
            continue;
        }
        naSst = false;
        switch (r.tipo) {
            case kFilePass: falhar("a pasta de trabalho está protegida por senha");
            case kCodePage:
                // O BIFF8 guarda os textos em UTF-16: a página só vale para os bytes do 5.0/95.
                if (!biff8_ && r.dados.size() >= 2) {
                    paginaCodigo_ = u16(r.dados, 0);
                    if (!paginaDeCodigoConhecida(paginaCodigo_))
                        falhar("os textos estão na página de código " + std::to_string(paginaCodigo_) +
                               ", que o sistema não lê; salve a pasta como .xlsx ou .xls 97-2003");
                }
                break;
            case kDateMode:
                if (r.dados.size() >= 2) sistema1904_ = u16(r.dados, 0) == 1;
                break;
            case kFormat:
                if (r.dados.size() >= 2)
                    if (auto codigo = biff8_ ? textoLongo(r.dados, 2) : textoCurto(r.dados, 2))
                        formatoProprioData[u16(r.dados, 0)] = codigoFormatoEData(utf8DeUtf16(*codigo));
                break;
            case kXf:
                if (r.dados.size() >= 4) {
                    auto formato = u16(r.dados, 2);
                    auto proprio = formatoProprioData.find(formato);
                    xfData_.push_back(proprio != formatoProprioData.end() ? proprio->second
                                                                          : formatoEmbutidoEData(formato));
                }
                break;
            case kSst:
                partesSst.assign(1, r.dados);
                naSst = true;
                break;
            case kBoundSheet: {
                const auto nome = textoCurto(r.dados, 6);
                if (!nome) falhar("a lista de planilhas está corrompida");
                if (static_cast<unsigned char>(r.dados[5]) != 0) break;  // gráfico, macro, módulo
                planilhas_.push_back(Planilha{win1252DeUtf16(*nome), utf8DeUtf16(*nome), u32(r.dados, 0)});
                break;
            }
            default: break;
        }
    }
    lerTextosCompartilhados(partesSst);
}

void PastaBiff::falhar(const std::string& motivoUtf8) const {
    throw Erro(mensagemNaoEPastaTrabalho(caminho_, motivoUtf8));
}

void PastaBiff::lerTextosCompartilhados(const std::vector<std::string_view>& partes) {
    if (partes.empty()) return;
    CursorPartes cursor(partes);
    std::uint32_t total = 0, unicos = 0;
    if (!cursor.u32(total) || !cursor.u32(unicos)) falhar("a tabela de textos está corrompida");
    // A contagem declarada só limita o laço; a memória cresce com os textos lidos.
    for (std::uint32_t i = 0; i < unicos && !cursor.fim(); ++i) {
        std::uint16_t quantidade = 0;
        std::uint8_t opcoes = 0;
        if (!cursor.u16(quantidade) || !cursor.byte(opcoes)) falhar("a tabela de textos está corrompida");
        std::uint16_t trechos = 0;
        std::uint32_t extra = 0;
        if ((opcoes & 0x08) && !cursor.u16(trechos)) falhar("a tabela de textos está corrompida");
        if ((opcoes & 0x04) && !cursor.u32(extra)) falhar("a tabela de textos está corrompida");
        std::u16string utf16;
        if (!cursor.caracteres(quantidade, (opcoes & 1) != 0, utf16) ||
            !cursor.pular(4ull * trechos + extra))
            falhar("a tabela de textos está corrompida");
        textos_.push_back(textoNoModo(utf16));
    }
}

std::vector<CelulaXls> PastaBiff::lerPlanilha(int indice) const {
    const Planilha& planilha = planilhas_.at(static_cast<std::size_t>(indice));
    auto falharPlanilha = [&](const std::string& motivo) {
        falhar("planilha " + planilha.nomeUtf8 + ": " + motivo);
    };
    std::vector<CelulaXls> celulas;
    auto guardar = [&](int linha0, int coluna0, ValorCelula v) {
        if (v.tipo == ValorCelula::Tipo::Vazio) return;
        if (coluna0 >= kMaiorColuna) falharPlanilha("há valor além da última coluna (XFD)");
        celulas.push_back(CelulaXls{linha0 + 1, coluna0 + 1, std::move(v)});
    };
    auto numero = [&](int linha0, int coluna0, std::uint16_t xf, double valor) {
        if (xf < xfData_.size() && xfData_[xf]) return guardar(linha0, coluna0, valorDeData(valor, sistema1904_));
        ValorCelula v;
        v.tipo = ValorCelula::Tipo::Numero;
        v.numero = valor;
        guardar(linha0, coluna0, v);
    };

    std::size_t posicao = planilha.posicao;
    Registro r;
    bool truncado = false;
    if (!proximoRegistro(fluxo_, posicao, r, truncado) || r.tipo != kBof)
        falharPlanilha("o início da planilha não foi encontrado");
    int profundidade = 1;  // gráficos embutidos trazem os seus próprios BOF/EOF
    bool esperandoTexto = false;
    std::pair<int, int> celulaDoTexto;
    // O resultado de texto de uma fórmula vem no STRING seguinte; sem ele, não há resultado.
    auto falharSemResultado = [&] {
        throw Erro("Não foi possível ler a célula " +
                   referenciaCelula(celulaDoTexto.first + 1, celulaDoTexto.second + 1) + " da planilha " +
                   planilha.nomeUtf8 + " da pasta de trabalho " + sistema::caminhoParaMensagem(caminho_) + ": " +
                   motivoFormulaSemResultado({}) + ".");
    };
    while (profundidade > 0) {
        if (!proximoRegistro(fluxo_, posicao, r, truncado)) falharPlanilha("a planilha está truncada");
        // Entre a fórmula e o seu texto só podem vir os registros da fórmula compartilhada.
        const bool registroDaFormula = r.tipo == kString || r.tipo == kContinue || r.tipo == kSharedFormula ||
                                       r.tipo == kArray || r.tipo == kTable;
        if (esperandoTexto && profundidade == 1 && !registroDaFormula) falharSemResultado();
        if (r.tipo == kBof) {
            ++profundidade;
            continue;
        }
        if (r.tipo == kEof) {
            --profundidade;
            continue;
        }
        if (profundidade != 1) continue;
        const auto& d = r.dados;
        switch (r.tipo) {
            case kNumber:
                if (d.size() >= 14) numero(u16(d, 0), u16(d, 2), u16(d, 4), bytes::f64(d, 6));
                break;
            case kRk:
                if (d.size() >= 10) numero(u16(d, 0), u16(d, 2), u16(d, 4), numeroDeRk(u32(d, 6)));
                break;
            case kMulRk:
                if (d.size() >= 6) {
                    int coluna = u16(d, 2);
                    for (std::size_t p = 4; p + 6 <= d.size() - 2; p += 6, ++coluna)
                        numero(u16(d, 0), coluna, u16(d, p), numeroDeRk(u32(d, p + 2)));
                }
                break;
            case kLabel:
            case kRString:
                if (auto texto = textoLongoNoModo(d, 6)) guardar(u16(d, 0), u16(d, 2), valorTexto(*texto));
                break;
            case kLabelSst:
                if (d.size() >= 10) {
                    auto i = u32(d, 6);
                    if (i >= textos_.size()) falharPlanilha("uma célula aponta para um texto que não existe");
                    guardar(u16(d, 0), u16(d, 2), valorTexto(textos_[i]));
                }
                break;
            case kBoolErr:
                if (d.size() >= 8)
                    guardar(u16(d, 0), u16(d, 2),
                            valorLogicoOuErro(d[7] != 0, static_cast<std::uint8_t>(d[6])));
                break;
            case kFormula:
                if (d.size() >= 14) {
                    int linha0 = u16(d, 0), coluna0 = u16(d, 2);
                    // Resultado não numérico: os dois últimos bytes do valor valem 0xFFFF; o tipo
                    // 3 é o texto vazio, que o programa de planilhas grava sem STRING.
                    if (u16(d, 12) != 0xFFFF) {
                        numero(linha0, coluna0, u16(d, 4), bytes::f64(d, 6));
                    } else if (d[6] == 0) {
                        esperandoTexto = true;
                        celulaDoTexto = {linha0, coluna0};
                    } else if (d[6] == 1 || d[6] == 2) {
                        guardar(linha0, coluna0, valorLogicoOuErro(d[6] == 2, static_cast<std::uint8_t>(d[8])));
                    }
                }
                break;
            case kString:
                if (esperandoTexto)
                    if (auto texto = textoLongoNoModo(d, 0))
                        guardar(celulaDoTexto.first, celulaDoTexto.second, valorTexto(*texto));
                esperandoTexto = false;
                break;
            default: break;
        }
    }
    std::stable_sort(celulas.begin(), celulas.end(), [](const CelulaXls& a, const CelulaXls& b) {
        return std::pair(a.linha, a.coluna) < std::pair(b.linha, b.coluna);
    });
    // A última ocorrência de uma célula é a que vale.
    std::vector<CelulaXls> unicas;
    unicas.reserve(celulas.size());
    for (std::size_t i = 0; i < celulas.size(); ++i) {
        bool repetida = i + 1 < celulas.size() && celulas[i + 1].linha == celulas[i].linha &&
                        celulas[i + 1].coluna == celulas[i].coluna;
        if (!repetida) unicas.push_back(std::move(celulas[i]));
    }
    return unicas;
}

}  // namespace orbe::planilha
