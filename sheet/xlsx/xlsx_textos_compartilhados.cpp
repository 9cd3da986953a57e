#include "xlsx/xlsx_textos_compartilhados.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "base/sistema.h"
#include "comum/pasta_ilegivel.h"
#include "xlsx/xlsx_texto.h"
#include "xml/xml_tokenizador.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

// <si> com <t> direto ou com trechos <r><t>; as leituras fonéticas (<rPh>) ficam de fora.
// Lida pelo tokenizador próprio, aos pedaços.
class LeitorTextosCompartilhados {
public:
    LeitorTextosCompartilhados(TextosCompartilhados& destino, TokenizadorXml& xml, ModoTexto modo)
        : destino_(destino), xml_(xml), modo_(modo) {
        destino_.inicios_.push_back(0);
    }

    void ler() {
        using Evento = TokenizadorXml::Evento;
        for (;;) {
            const Evento e = xml_.proximo();
            if (e == Evento::FimDocumento) return;
            if (e == Evento::Inicio && xml_.nome() == "si") lerItem();
        }
    }

private:
    // Depois do <si>, até o seu fim (inclusive).
    void lerItem() {
        atual_.clear();
        lerTextoDoItem(xml_, atual_);
        guardar();
    }

    void guardar() {
        textoXlsxNoModo(atual_, modo_, convertido_);
        destino_.dados_ += convertido_;
        destino_.inicios_.push_back(static_cast<std::uint32_t>(destino_.dados_.size()));
    }

    TextosCompartilhados& destino_;
    TokenizadorXml& xml_;
    ModoTexto modo_;
    std::string atual_;
    std::string convertido_;
};

namespace {

constexpr std::size_t kBlocoLeitura = 1024 * 1024;
constexpr std::string_view kFimItem = "</si>";

std::string contextoDaParte(const ArquivoZip& zip, const std::string& parte) {
    std::string contexto = mensagemNaoEPastaTrabalho(zip.caminho());
    contexto += " A parte ";
    contexto += parte;
    return contexto;
}

TokenizadorXml::Fonte fonteDoTexto(const std::string& texto, std::size_t& posicao) {
    return [&texto, &posicao](char* destino, std::size_t capacidade) {
        const std::size_t n = std::min(capacidade, texto.size() - posicao);
        std::memcpy(destino, texto.data() + posicao, n);
        posicao += n;
        return n;
    };
}

void lerNumaThread(ArquivoZip& zip, const std::string& parte, ModoTexto modo, TextosCompartilhados& destino) {
    LeitorParte entrada = zip.abrirParte(parte);
    TokenizadorXml xml([&entrada](char* d, std::size_t n) { return entrada.ler(d, n); }, contextoDaParte(zip, parte));
    LeitorTextosCompartilhados(destino, xml, modo).ler();
}

// Acrescenta até um bloco descompactado a `lido`; false quando a parte acabou.
bool lerBloco(LeitorParte& entrada, std::string& lido) {
    const std::size_t antes = lido.size();
    lido.resize(antes + kBlocoLeitura);
    std::size_t n = antes;
    while (n < lido.size()) {
        const std::size_t k = entrada.ler(lido.data() + n, lido.size() - n);
        if (k == 0) break;
        n += k;
    }
    const bool cheio = n == lido.size();
    lido.resize(n);
    return cheio;
}

// O nome da raiz e onde acaba a sua marca de início, no primeiro bloco. false quando não serve
// para cortar: a raiz é um item, é vazia ou não coube no bloco (lança se o começo é malformado).
bool acharRaiz(const std::string& lido, const std::string& contexto, std::string& raiz, std::size_t& inicioCorpo) {
    std::size_t posicao = 0;
    TokenizadorXml xml(fonteDoTexto(lido, posicao), contexto);
    for (;;) {
        const TokenizadorXml::Evento e = xml.proximo();
        if (e == TokenizadorXml::Evento::FimDocumento) return false;
        if (e == TokenizadorXml::Evento::Inicio) break;
    }
    if (xml.nome() == "si" || xml.fimPendente()) return false;
    raiz.assign(xml.nomeQualificado());
    inicioCorpo = static_cast<std::size_t>(xml.posicao());
    return true;
}

// Um pedaço do corpo dentro de uma raiz própria: lido sozinho, dá os mesmos eventos que no
// documento inteiro, e um corte fora do nível dos itens (num comentário, num item dentro de
// outro elemento) deixa o pedaço malformado. A última parte traz o fim da raiz verdadeiro.
std::string envolver(const std::string& raiz, const std::string& lido, std::size_t inicio, std::size_t fim,
                     bool fecharRaiz) {
    std::string xml;
    xml.reserve(fim - inicio + 2 * raiz.size() + 5);
    xml += '<';
    xml += raiz;
    xml += '>';
    xml.append(lido, inicio, fim - inicio);
    if (fecharRaiz) {
        xml += '<';
        xml += '/';
        xml += raiz;
        xml += '>';
    }
    return xml;
}

struct ParteTextos {
    std::string xml;
    TextosCompartilhados tabela;
    bool pronta = false;
    bool falhou = false;
};

// As threads que leem as partes; juntadas na ordem da entrega. Paradas e esperadas na destruição.
class EquipeTextos {
public:
    EquipeTextos(int nucleos, ModoTexto modo, std::string contexto)
        : nucleos_(nucleos), limite_(static_cast<std::size_t>(2 * nucleos)), modo_(modo),
          contexto_(std::move(contexto)) {}

    ~EquipeTextos() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        mudou_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    EquipeTextos(const EquipeTextos&) = delete;
    EquipeTextos& operator=(const EquipeTextos&) = delete;

    // Com partes demais a caminho, espera as primeiras e as junta. false: uma parte falhou.
    bool entregar(std::string xml, TextosCompartilhados& destino) {
        auto parte = std::make_unique<ParteTextos>();
        parte->xml = std::move(xml);
        {
            std::unique_lock trava(mutex_);
            if (!juntarProntas(trava, destino, limite_ - 1)) return false;
            aFazer_.push_back(parte.get());
            emOrdem_.push_back(std::move(parte));
        }
        mudou_.notify_one();
        // Só as threads que as partes já ocupam: uma tabela pequena fica numa.
        if (threads_.size() < static_cast<std::size_t>(nucleos_) && threads_.size() < emOrdem_.size())
            threads_.emplace_back([this] { trabalhar(); });
        return true;
    }

    bool juntarTodas(TextosCompartilhados& destino) {
        std::unique_lock trava(mutex_);
        return juntarProntas(trava, destino, 0);
    }

private:
    // Junta as primeiras partes até restarem no máximo `restantes` a caminho.
    bool juntarProntas(std::unique_lock<std::mutex>& trava, TextosCompartilhados& destino, std::size_t restantes) {
        while (emOrdem_.size() > restantes) {
            mudou_.wait(trava, [this] { return emOrdem_.front()->pronta; });
            std::unique_ptr<ParteTextos> primeira = std::move(emOrdem_.front());
            emOrdem_.pop_front();
            if (primeira->falhou) return false;
            trava.unlock();
            destino.acrescentarTabela(primeira->tabela);
            primeira.reset();
            trava.lock();
        }
        return true;
    }

    void trabalhar() {
        for (;;) {
            ParteTextos* parte = nullptr;
            {
                std::unique_lock trava(mutex_);
                mudou_.wait(trava, [this] { return parar_ || !aFazer_.empty(); });
                if (parar_) return;
                parte = aFazer_.front();
                aFazer_.pop_front();
            }
            const bool lida = lerParte(*parte);
            {
                std::lock_guard trava(mutex_);
                parte->pronta = true;
                parte->falhou = !lida;
            }
            mudou_.notify_all();
        }
    }

    bool lerParte(ParteTextos& parte) const {
        try {
            std::size_t posicao = 0;
            TokenizadorXml xml(fonteDoTexto(parte.xml, posicao), contexto_);
            LeitorTextosCompartilhados(parte.tabela, xml, modo_).ler();
        } catch (...) {
            return false;  // quem chama relê numa thread só e dá o erro de sempre
        }
        std::string().swap(parte.xml);
        return true;
    }

    const int nucleos_;
    const std::size_t limite_;
    const ModoTexto modo_;
    const std::string contexto_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::unique_ptr<ParteTextos>> emOrdem_;  // entregues e ainda não juntadas
    std::deque<ParteTextos*> aFazer_;                   // as que nenhuma thread pegou
    bool parar_ = false;
    std::vector<std::thread> threads_;  // o último membro: esperadas antes de o resto sumir
};

}  // namespace

LeituraTextos leituraTextosDaMaquina() {
    LeituraTextos leitura;
    if (sistema::enderecosLimitados()) return leitura;
    int n = sistema::processadoresDisponiveis();
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    leitura.nucleos = std::clamp(n, 1, 8);
    return leitura;
}

void TextosCompartilhados::acrescentarTabela(const TextosCompartilhados& outra) {
    const std::size_t base = dados_.size();
    dados_ += outra.dados_;
    for (std::size_t i = 1; i < outra.inicios_.size(); ++i)
        inicios_.push_back(static_cast<std::uint32_t>(base + outra.inicios_[i]));
}

bool lerTextosEmPartes(ArquivoZip& zip, const std::string& parte, ModoTexto modo, const LeituraTextos& leitura,
                       TextosCompartilhados& destino) {
    destino = TextosCompartilhados(TextosCompartilhados::Montagem{});
    try {
        const std::string contexto = contextoDaParte(zip, parte);
        LeitorParte entrada = zip.abrirParte(parte);
        std::string lido;
        bool fim = !lerBloco(entrada, lido);
        std::string raiz;
        std::size_t inicio = 0;
        if (!acharRaiz(lido, contexto, raiz, inicio)) return false;
        EquipeTextos equipe(std::max(1, leitura.nucleos), modo, contexto);
        const std::size_t minimo = std::max(leitura.tamanhoParte, kFimItem.size()) - kFimItem.size();
        for (;;) {
            for (;;) {
                const std::size_t desde = inicio + minimo;
                const std::size_t achado = desde < lido.size() ? lido.find(kFimItem, desde) : std::string::npos;
                if (achado == std::string::npos) break;
                const std::size_t corte = achado + kFimItem.size();
                if (!equipe.entregar(envolver(raiz, lido, inicio, corte, true), destino)) return false;
                inicio = corte;
            }
            if (fim) break;
            lido.erase(0, inicio);
            inicio = 0;
            fim = !lerBloco(entrada, lido);
        }
        // O resto: os últimos itens, o fim da raiz e o que vier depois dela.
        if (!equipe.entregar(envolver(raiz, lido, inicio, lido.size(), false), destino)) return false;
        return equipe.juntarTodas(destino);
    } catch (...) {
        return false;
    }
}

TextosCompartilhados::TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo)
    : TextosCompartilhados(zip, parte, modo, leituraTextosDaMaquina()) {}

TextosCompartilhados::TextosCompartilhados(ArquivoZip& zip, const std::string& parte, ModoTexto modo,
                                           const LeituraTextos& leitura) {
    if (parte.empty()) return;
    if (leitura.nucleos > 1 && lerTextosEmPartes(zip, parte, modo, leitura, *this)) return;
    *this = TextosCompartilhados{};
    existe_ = true;
    lerNumaThread(zip, parte, modo, *this);
}

}  // namespace orbe::planilha
