#include "xml/xml_tokenizador.h"

#include <array>
#include <cstring>

#include "base/erro.h"

namespace orbe::planilha {

namespace {

constexpr std::size_t kBufferMaximo = 64u << 20;  // um só elemento ou texto maior que isso é recusado

bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool inicioNome(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// Classes de byte para o caminho rápido: 1 começa nome, 2 continua nome.
constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        auto u = static_cast<unsigned char>(c);
        if (inicioNome(u)) t[u] = 3;
        else if ((u >= '0' && u <= '9') || u == '-' || u == '.') t[u] = 2;
    }
    return t;
}();

bool letraNome(unsigned char c) { return kClasses[c] & 2; }

constexpr std::array<bool, 256> kEspeciaisTexto = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
    t['&'] = t['\r'] = t[']'] = true;
    for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = true;  // UTF-8 a validar
    return t;
}();

// Valores de atributo: controle (CR, LF e TAB viram espaço) ou '&' exigem o caminho lento.
constexpr std::array<bool, 256> kEspeciaisAtributo = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    t['&'] = true;
    for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = true;
    return t;
}();

bool iguais(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool caractereXml(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace


TokenizadorXml::TokenizadorXml(Fonte fonte, std::string contextoUtf8, int profundidadeMaxima,
                               std::size_t bufferInicial)
    : fonte_(std::move(fonte)),
      contexto_(std::move(contextoUtf8)),
      profundidadeMaxima_(static_cast<std::size_t>(profundidadeMaxima > 0 ? profundidadeMaxima : 1)),
      buf_{std::make_unique_for_overwrite<char[]>(bufferInicial < 16 ? 16 : bufferInicial),
           bufferInicial < 16 ? 16 : bufferInicial} {}

void TokenizadorXml::falhar(std::string_view motivoUtf8) const {
    std::string m = contexto_;
    if (!m.empty()) m += ": ";
    m += "XML malformado perto do byte " + std::to_string(base_ + pos_) + " (";
    m += motivoUtf8;
    m += ").";
    throw Erro(m);
}

// Traz mais bytes da fonte, guardando o que vai de pos_ em diante.
bool TokenizadorXml::carregar() {
    if (eof_) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, fim_ - pos_);
        fim_ -= pos_;
        base_ += pos_;
        pos_ = 0;
    }
    if (fim_ == buf_.size()) {
        if (buf_.size() >= kBufferMaximo) falhar("elemento ou texto longo demais");
        auto maior = std::make_unique_for_overwrite<char[]>(buf_.size() * 2);
        std::memcpy(maior.get(), buf_.data(), fim_);
        buf_.bytes = std::move(maior);
        buf_.tamanho *= 2;
    }
    // Enche o buffer: uma marcação incompleta é relida do começo, então cada nova
    // tentativa precisa trazer o máximo possível (senão a releitura fica quadrática).
    std::size_t antes = fim_;
    while (fim_ < buf_.size()) {
        std::size_t n = fonte_(buf_.data() + fim_, buf_.size() - fim_);
        if (n == 0) {
            eof_ = true;
            break;
        }
        fim_ += n;
    }
    return fim_ > antes;
}

bool TokenizadorXml::carregarAte(std::size_t k) {
    while (pos_ + k >= fim_)
        if (!carregar()) return false;
    return true;
}

std::size_t TokenizadorXml::nomeEm(std::size_t k) {
    if (!tem(k) || !inicioNome(static_cast<unsigned char>(em(k)))) falhar("nome esperado");
    ++k;
    while (tem(k) && letraNome(static_cast<unsigned char>(em(k)))) ++k;
    return k;
}

std::size_t TokenizadorXml::pularBrancos(std::size_t k) {
    while (tem(k) && branco(em(k))) ++k;
    return k;
}

// Posição logo depois de `fim`, procurando a partir de k; falha se o documento acabar.
std::size_t TokenizadorXml::procurar(std::size_t k, std::string_view fim) {
    for (;;) {
        if (!tem(k + fim.size() - 1)) falhar("documento termina no meio de uma marcação");
        const char* ini = buf_.data() + pos_ + k;
        std::size_t resto = fim_ - pos_ - k;
        const void* p = std::memchr(ini, fim[0], resto);
        if (!p) {
            k += resto;
            continue;
        }
        k = static_cast<std::size_t>(static_cast<const char*>(p) - (buf_.data() + pos_));
        if (!tem(k + fim.size() - 1)) falhar("documento termina no meio de uma marcação");
        if (std::memcmp(buf_.data() + pos_ + k, fim.data(), fim.size()) == 0) return k + fim.size();
        ++k;
    }
}

void TokenizadorXml::inicioDocumento() {
    comecou_ = true;
    if (tem(1)) {
        unsigned char a = static_cast<unsigned char>(em(0)), b = static_cast<unsigned char>(em(1));
        if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) falhar("codificação UTF-16 não suportada");
    }
    if (tem(2) && std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
    inicioConteudo_ = base_ + pos_;
}

TokenizadorXml::Evento TokenizadorXml::proximo() {
    if (!comecou_) inicioDocumento();
    if (fimPendente_) {
        fimPendente_ = false;
        atributos_.clear();
        return Evento::Fim;
    }
    for (;;) {
        if (!tem(0)) {
            if (!pilha_.empty())
                falhar("documento termina antes de fechar <" + pilhaNomes_.substr(pilha_.back()) + ">");
            if (!temRaiz_) falhar("documento sem elemento");
            return Evento::FimDocumento;
        }
        if (em(0) != '<') {
            if (pilha_.empty()) {
                // Fora do elemento raiz só cabem brancos.
                if (!branco(em(0))) falhar("texto fora do elemento raiz");
                ++pos_;
                continue;
            }
            return lerTexto();
        }
        Evento e = lerMarcacao();
        if (e != Evento::FimDocumento) return e;  // FimDocumento aqui = marcação pulada
    }
}

namespace {

// Tamanho da sequência UTF-8 bem formada em s[i..] (caractere permitido em XML), ou 0.
std::size_t sequenciaUtf8(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
    unsigned c = b(0);
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;                    // forma longa
        if (c == 0xED && b(1) > 0x9F) return 0;                    // substitutos
        if (c == 0xEF && b(1) == 0xBF && b(2) >= 0xBE) return 0;   // U+FFFE, U+FFFF
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

void TokenizadorXml::validarTexto(std::string_view bruto, bool atributo) {
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bruto[i]);
        if (c >= 0x80) {
            std::size_t n = sequenciaUtf8(bruto, i);
            if (n == 0) falhar("UTF-8 inválido");
            i += n - 1;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') falhar("caractere de controle inválido");
        if (!atributo && c == ']' && i + 2 < bruto.size() && bruto[i + 1] == ']' && bruto[i + 2] == '>')
            falhar("\"]]>\" no texto");
    }
}

void TokenizadorXml::decodificar(std::string_view bruto, std::string& saida, bool atributo) {
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        char c = bruto[i];
        if (c == '\r') {
            if (i + 1 < bruto.size() && bruto[i + 1] == '\n') ++i;
            saida += atributo ? ' ' : '\n';
            continue;
        }
        if (atributo && (c == '\t' || c == '\n')) {
            saida += ' ';
            continue;
        }
        if (c != '&') {
            saida += c;
            continue;
        }
        std::size_t fim = bruto.find(';', i + 1);
        if (fim == std::string_view::npos) falhar("referência sem \";\"");
        std::string_view ref = bruto.substr(i + 1, fim - i - 1);
        i = fim;
        if (ref == "lt") saida += '<';
        else if (ref == "gt") saida += '>';
        else if (ref == "amp") saida += '&';
        else if (ref == "quot") saida += '"';
        else if (ref == "apos") saida += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            bool hexa = ref[1] == 'x';
            std::string_view digitos = ref.substr(hexa ? 2 : 1);
            if (digitos.empty() || digitos.size() > 8) falhar("referência de caractere inválida");
            std::uint32_t cp = 0;
            for (char d : digitos) {
                int v;
                if (d >= '0' && d <= '9') v = d - '0';
                else if (hexa && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                else if (hexa && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                else falhar("referência de caractere inválida");
                cp = cp * (hexa ? 16 : 10) + static_cast<std::uint32_t>(v);
                if (cp > 0x10FFFF) falhar("referência de caractere inválida");
            }
            if (!caractereXml(cp)) falhar("referência a caractere não permitido");
            acrescentarUtf8(saida, cp);
        } else {
            falhar("entidade desconhecida &" + std::string(ref.substr(0, 40)) + ";");
        }
    }
}

TokenizadorXml::Evento TokenizadorXml::lerTexto() {
    std::size_t k = 0;
    bool especial = false;  // '&', CR, ']' ou controle: exige o caminho lento
    for (;;) {
        const char* b = buf_.data() + pos_;
        std::size_t fim = fim_ - pos_;
        while (k < fim && b[k] != '<') {
            especial |= kEspeciaisTexto[static_cast<unsigned char>(b[k])];
            ++k;
        }
        if (k < fim || !tem(k)) break;
    }
    std::string_view bruto(buf_.data() + pos_, k);
    if (especial) validarTexto(bruto, false);
    if (especial && bruto.find_first_of("&\r") != std::string_view::npos) {
        textoDecodificado_.clear();
        decodificar(bruto, textoDecodificado_, false);
        texto_ = textoDecodificado_;
    } else {
        texto_ = bruto;
    }
    pos_ += k;
    return Evento::Texto;
}

bool TokenizadorXml::textoAteOFim(std::string_view& texto) {
    if (fimPendente_ || pilha_.empty()) return false;
    const char* ini = buf_.data() + pos_;
    const char* e = buf_.data() + fim_;
    const char* p = ini;
    bool especial = false;
    while (p < e && *p != '<') especial |= kEspeciaisTexto[static_cast<unsigned char>(*p++)];
    if (especial || p + 1 >= e || p[1] != '/') return false;
    std::string_view aberto = std::string_view(pilhaNomes_).substr(pilha_.back());
    const char* n = p + 2;
    if (static_cast<std::size_t>(e - n) <= aberto.size() || !iguais(std::string_view(n, aberto.size()), aberto) ||
        n[aberto.size()] != '>')
        return false;
    texto = std::string_view(ini, static_cast<std::size_t>(p - ini));
    nomeQualificado_ = std::string_view(n, aberto.size());
    nomeLocal_ = local(nomeQualificado_);
    atributos_.clear();
    pilhaNomes_.resize(pilha_.back());
    pilha_.pop_back();
    if (pilha_.empty()) raizFechada_ = true;
    pos_ += static_cast<std::size_t>(n + aberto.size() + 1 - ini);
    return true;
}

TokenizadorXml::Evento TokenizadorXml::lerMarcacao() {
    if (!tem(1)) falhar("documento termina no meio de uma marcação");
    char c = em(1);
    if (c == '/') return lerFim();
    if (c == '?') {
        lerInstrucao();
        return Evento::FimDocumento;
    }
    if (c == '!') return lerExclamacao();
    return lerInicio();
}

// Fim do nome que começa em p (p < e); falha se ali não começa um nome.
const char* TokenizadorXml::pularNome(const char* p, const char* e) const {
    if (!(kClasses[static_cast<unsigned char>(*p)] & 1)) falhar("nome esperado");
    while (++p < e && (kClasses[static_cast<unsigned char>(*p)] & 2)) {
    }
    return p;
}

TokenizadorXml::Evento TokenizadorXml::lerFim() {
    while (!tentarFim())
        if (!carregar()) falhar("documento termina no meio de uma marcação");
    return Evento::Fim;
}

bool TokenizadorXml::tentarFim() {
    const char* ini = buf_.data() + pos_;
    const char* e = buf_.data() + fim_;
    const char* p = ini + 2;
    if (p >= e) return false;
    p = pularNome(p, e);
    const char* fimNome = p;
    while (p < e && branco(*p)) ++p;
    if (p >= e) return false;
    std::string_view nome(ini + 2, static_cast<std::size_t>(fimNome - ini - 2));
    if (*p != '>') falhar("\">\" esperado no fim de </" + std::string(nome) + ">");
    if (pilha_.empty()) falhar("</" + std::string(nome) + "> sem abertura");
    std::string_view aberto = std::string_view(pilhaNomes_).substr(pilha_.back());
    if (!iguais(aberto, nome)) falhar("</" + std::string(nome) + "> fecha <" + std::string(aberto) + ">");
    pilhaNomes_.resize(pilha_.back());
    pilha_.pop_back();
    if (pilha_.empty()) raizFechada_ = true;
    nomeQualificado_ = nome;
    nomeLocal_ = local(nome);
    atributos_.clear();
    pos_ += static_cast<std::size_t>(p + 1 - ini);
    return true;
}

void TokenizadorXml::lerInstrucao() {
    std::size_t k = nomeEm(2);
    std::string_view alvo(buf_.data() + pos_ + 2, k - 2);
    bool declaracao = iguaisSemCaixa(alvo, "xml");
    if (declaracao && (alvo != "xml" || base_ + pos_ != inicioConteudo_)) falhar("declaração XML fora do começo");
    if (tem(k) && !branco(em(k)) && em(k) != '?') falhar("instrução de processamento malformada");
    std::size_t fim = procurar(k, "?>");
    if (declaracao) {
        std::string_view corpo(buf_.data() + pos_ + k, fim - 2 - k);
        auto p = corpo.find("encoding");
        if (p != std::string_view::npos) {
            auto aspas = corpo.find_first_of("\"'", p);
            if (aspas != std::string_view::npos) {
                auto fecha = corpo.find(corpo[aspas], aspas + 1);
                std::string_view cod = corpo.substr(aspas + 1, fecha == std::string_view::npos ? 0 : fecha - aspas - 1);
                if (!iguaisSemCaixa(cod, "utf-8") && !iguaisSemCaixa(cod, "utf8"))
                    falhar("codificação " + std::string(cod.substr(0, 40)) + " não suportada");
            }
        }
    }
    pos_ += fim;
}

TokenizadorXml::Evento TokenizadorXml::lerExclamacao() {
    auto comeca = [&](std::string_view s) {
        return tem(s.size() - 1) && std::memcmp(buf_.data() + pos_, s.data(), s.size()) == 0;
    };
    if (comeca("<!--")) {
        std::size_t fim = procurar(4, "--");
        if (!tem(fim) || em(fim) != '>') falhar("\"--\" dentro de comentário");
        pos_ += fim + 1;
        return Evento::FimDocumento;
    }
    if (comeca("<![CDATA[")) {
        if (pilha_.empty()) falhar("CDATA fora do elemento raiz");
        std::size_t fim = procurar(9, "]]>");
        std::string_view bruto(buf_.data() + pos_ + 9, fim - 3 - 9);
        validarTexto(bruto, true);
        if (bruto.find('\r') != std::string_view::npos) {
            // Fim de linha normalizado também no CDATA; entidades não.
            textoDecodificado_.clear();
            for (std::size_t i = 0; i < bruto.size(); ++i) {
                if (bruto[i] == '\r') {
                    if (i + 1 < bruto.size() && bruto[i + 1] == '\n') ++i;
                    textoDecodificado_ += '\n';
                } else {
                    textoDecodificado_ += bruto[i];
                }
            }
            texto_ = textoDecodificado_;
        } else {
            texto_ = bruto;
        }
        pos_ += fim;
        return Evento::Texto;
    }
    if (comeca("<!DOCTYPE")) falhar("DOCTYPE não é aceito");
    falhar("marcação \"<!\" desconhecida");
}

TokenizadorXml::Evento TokenizadorXml::lerInicio() {
    if (raizFechada_) falhar("elemento depois do elemento raiz");
    if (pilha_.size() >= profundidadeMaxima_)
        falhar("aninhamento passa de " + std::to_string(profundidadeMaxima_) + " níveis");
    while (!tentarInicio())
        if (!carregar()) falhar("documento termina no meio de uma marcação");
    return Evento::Inicio;
}

bool TokenizadorXml::tentarInicio() {
    const char* ini = buf_.data() + pos_;
    const char* e = buf_.data() + fim_;
    const char* p = ini + 1;
    if (p >= e) return false;
    p = pularNome(p, e);
    auto tamanhoNome = static_cast<std::size_t>(p - ini - 1);
    // As vistas apontam para o buffer; se faltar conteúdo, tudo é refeito depois de carregar.
    atributos_.clear();
    bool algumEspecial = false;
    bool vazio = false;
    for (;;) {
        const char* antes = p;
        while (p < e && branco(*p)) ++p;
        if (p >= e) return false;
        char c = *p;
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            if (p + 1 >= e) return false;
            if (p[1] != '>') falhar("\"/>\" esperado");
            p += 2;
            vazio = true;
            break;
        }
        if (p == antes) falhar("branco esperado antes do atributo");
        const char* nomeIni = p;
        p = pularNome(p, e);
        const char* nomeFim = p;
        while (p < e && branco(*p)) ++p;
        if (p >= e) return false;
        if (*p != '=') falhar("\"=\" esperado depois do nome do atributo");
        ++p;
        while (p < e && branco(*p)) ++p;
        if (p >= e) return false;
        char aspas = *p;
        if (aspas != '"' && aspas != '\'') falhar("aspas esperadas no valor do atributo");
        const char* valIni = ++p;
        // Valores curtos: um laço simples sai mais barato que memchr.
        while (p < e && *p != aspas) {
            if (*p == '<') falhar("\"<\" no valor de atributo");
            algumEspecial |= kEspeciaisAtributo[static_cast<unsigned char>(*p)];
            ++p;
        }
        if (p >= e) return false;
        atributos_.push_back({std::string_view(nomeIni, static_cast<std::size_t>(nomeFim - nomeIni)),
                              std::string_view(valIni, static_cast<std::size_t>(p - valIni))});
        ++p;
    }
    for (std::size_t i = 1; i < atributos_.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (iguais(atributos_[j].nome, atributos_[i].nome))
                falhar("atributo " + std::string(atributos_[i].nome) + " repetido");
    if (algumEspecial) decodificarAtributos();
    nomeQualificado_ = std::string_view(ini + 1, tamanhoNome);
    nomeLocal_ = local(nomeQualificado_);
    temRaiz_ = true;
    if (vazio) {
        fimPendente_ = true;
        if (pilha_.empty()) raizFechada_ = true;
    } else {
        pilha_.push_back(pilhaNomes_.size());
        pilhaNomes_.append(nomeQualificado_);
    }
    pos_ += static_cast<std::size_t>(p - ini);
    return true;
}

// Valores com controle ou '&': validados e resolvidos numa área própria.
void TokenizadorXml::decodificarAtributos() {
    valoresDecodificados_.clear();
    decodificados_.clear();
    for (std::size_t i = 0; i < atributos_.size(); ++i) {
        std::string_view valor = atributos_[i].valor;
        bool especial = false;
        for (char c : valor) especial |= kEspeciaisAtributo[static_cast<unsigned char>(c)];
        if (!especial) continue;
        validarTexto(valor, true);
        std::size_t inicio = valoresDecodificados_.size();
        decodificar(valor, valoresDecodificados_, true);
        decodificados_.push_back({i, inicio, valoresDecodificados_.size() - inicio});
    }
    for (const auto& d : decodificados_)
        atributos_[d.indice].valor = std::string_view(valoresDecodificados_).substr(d.inicio, d.tamanho);
}

bool TokenizadorXml::filhoComTextoSimples(std::string_view nomeLocalFilho, std::string_view& texto) {
    if (fimPendente_ || pilha_.empty() || pilha_.size() >= profundidadeMaxima_) return false;
    const char* ini = buf_.data() + pos_;
    const char* e = buf_.data() + fim_;
    const char* p = ini;
    if (p + 1 >= e || *p != '<' || !(kClasses[static_cast<unsigned char>(p[1])] & 1)) return false;
    p = pularNome(p + 1, e);
    if (p >= e || *p != '>') return false;
    std::string_view nome(ini + 1, static_cast<std::size_t>(p - ini - 1));
    if (!iguais(local(nome), nomeLocalFilho)) return false;
    const char* t = ++p;
    bool especial = false;
    while (p < e && *p != '<') especial |= kEspeciaisTexto[static_cast<unsigned char>(*p++)];
    if (especial || p + 1 >= e || p[1] != '/') return false;
    const char* n = p + 2;
    if (static_cast<std::size_t>(e - n) <= nome.size() || !iguais(std::string_view(n, nome.size()), nome) ||
        n[nome.size()] != '>')
        return false;
    texto = std::string_view(t, static_cast<std::size_t>(p - t));
    nomeQualificado_ = nome;
    nomeLocal_ = local(nome);
    atributos_.clear();
    pos_ += static_cast<std::size_t>(n + nome.size() + 1 - ini);
    return true;
}

bool TokenizadorXml::celulaSimples(CelulaSimples& celula) {
    if (fimPendente_ || pilha_.empty() || pilha_.size() + 2 > profundidadeMaxima_) return false;
    const char* p = buf_.data() + pos_;
    const char* const e = buf_.data() + fim_;
    if (e - p < 4 || p[0] != '<' || p[1] != 'c') return false;
    p += 2;
    celula = {};
    for (;;) {
        if (p >= e) return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 >= e || p[1] != '>') return false;
            pos_ = static_cast<std::size_t>(p + 2 - buf_.data());
            return true;
        }
        if (*p != ' ' || e - p < 5 || p[2] != '=' || p[3] != '"') return false;
        std::string_view* valor = nullptr;
        bool* tem = nullptr;
        switch (p[1]) {
            case 'r': valor = &celula.r, tem = &celula.temR; break;
            case 's': valor = &celula.s, tem = &celula.temS; break;
            case 't': valor = &celula.t, tem = &celula.temT; break;
            default: return false;
        }
        if (*tem) return false;  // repetido: o caminho comum recusa
        const char* inicio = p + 4;
        const char* q = inicio;
        while (q < e && *q != '"') {
            if (*q == '<' || kEspeciaisAtributo[static_cast<unsigned char>(*q)]) return false;
            ++q;
        }
        if (q >= e) return false;
        *valor = std::string_view(inicio, static_cast<std::size_t>(q - inicio));
        *tem = true;
        p = q + 1;
    }
    if (e - p >= 4 && std::memcmp(p, "</c>", 4) == 0) {
        pos_ = static_cast<std::size_t>(p + 4 - buf_.data());
        return true;
    }
    if (e - p < 3 || std::memcmp(p, "<v>", 3) != 0) return false;
    p += 3;
    const char* texto = p;
    while (p < e && *p != '<') {
        if (kEspeciaisTexto[static_cast<unsigned char>(*p)]) return false;
        ++p;
    }
    if (e - p < 8 || std::memcmp(p, "</v></c>", 8) != 0) return false;
    celula.temValor = true;
    celula.valor = std::string_view(texto, static_cast<std::size_t>(p - texto));
    pos_ = static_cast<std::size_t>(p + 8 - buf_.data());
    return true;
}

}  // namespace orbe::planilha
