#include "ods/ods_pasta.h"

#include <optional>
#include <string>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/erro.h"
#include "base/sistema.h"
#include "comum/csv_escrita.h"
#include "comum/pasta_ilegivel.h"
#include "ods/ods_leitor_tabela.h"
#include "zip/zip_leitor.h"

namespace orbe::planilha {

namespace {

class PastaOds final : public PastaTrabalho {
public:
    PastaOds(const std::filesystem::path& caminho, LimitesZip limites, ModoTexto modo)
        : caminho_(caminho), limites_(limites), modo_(modo), zip_(std::make_unique<ArquivoZip>(caminho, limites)) {
        if (!zip_->contem("content.xml"))
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "falta a parte content.xml"));
        // Com senha, o manifesto descreve a cifra de cada parte e o content.xml é ilegível.
        if (zip_->contem("META-INF/manifest.xml") &&
            zip_->lerParte("META-INF/manifest.xml", 4u << 20).find("encryption-data") != std::string::npos)
            throw Erro(mensagemNaoEPastaTrabalho(caminho, "a pasta de trabalho está protegida por senha"));
    }

    int quantidadePlanilhas() const override {
        return traduzirFalhaZip(caminho_, [&] { return static_cast<int>(nomes().size()); });
    }

    std::string nomePlanilha(int indice) const override { return win1252DeUtf8(nomePlanilhaUtf8(indice)); }

    std::string nomePlanilhaUtf8(int indice) const override {
        return traduzirFalhaZip(caminho_, [&] {
            conferirIndice(indice);
            return nomes()[static_cast<std::size_t>(indice - 1)];
        });
    }

    ValorCelula valor(int linha, int coluna) override {
        return traduzirFalhaZip(caminho_, [&] {
            const CelulaOds* c = celula(linha, coluna);
            return c ? c->valor : ValorCelula{};
        });
    }

    // A vista vale enquanto a linha for a atual (ou for a linha 1, que fica guardada).
    std::string_view texto(int linha, int coluna) override {
        return traduzirFalhaZip(caminho_, [&] {
            const CelulaOds* c = celula(linha, coluna);
            return c ? c->texto() : std::string_view{};
        });
    }

    void salvarCsv(int indicePlanilha, const std::filesystem::path& destino) override {
        traduzirFalhaZip(caminho_, [&] { copiarParaCsv(indicePlanilha, destino); });
    }

private:
    void copiarParaCsv(int indicePlanilha, const std::filesystem::path& destino) {
        conferirIndice(indicePlanilha);
        EscritorCsv escritor(destino, sonda());
        // Cada passada tem o seu zip: reler a mesma parte não é uma bomba, e não deve
        // somar no limite total da leitura das linhas.
        ArquivoZip zip(zip_->caminho(), limites_);
        LeitorTabelaOds leitor(zip, indicePlanilha - 1, modo_);
        LinhaOds linha;
        while (leitor.proximaLinha(linha)) {
            for (std::int64_t r = linha.primeira; r < linha.fim(); ++r)
                for (const auto& celula : linha.celulas)
                    for (int c = 0; c < celula.repeticoes; ++c)
                        escritor.celula(static_cast<int>(r), celula.coluna + c, celula.texto());
        }
        escritor.concluir();
    }

    const CelulaOds* celula(int linha, int coluna) {
        if (linha < 1 || coluna < 1 || linha > kMaiorLinha || coluna > kMaiorColuna)
            throw Erro("Não foi possível ler a célula " + referenciaCelula(linha, coluna) + " da planilha " +
                       (nomes().empty() ? std::string{} : nomes()[0]) + " da pasta de trabalho " +
                       sistema::utf8DoCaminho(zip_->caminho()) + ": referência fora da planilha.");
        const LinhaOds* achada = linhaDaPrimeira(linha);
        return achada ? achada->achar(coluna) : nullptr;
    }

    // Os nomes pedem uma passada inteira pelo content.xml: só quando alguém os quer
    // (a validação lê as linhas antes e só pede as planilhas para as cópias).
    const std::vector<std::string>& nomes() const {
        if (!nomes_) {
            ArquivoZip zip(zip_->caminho(), limites_);
            nomes_ = nomesTabelasOds(zip);
        }
        return *nomes_;
    }

    void conferirIndice(int indice) const {
        if (indice < 1 || indice > quantidadePlanilhas())
            throw Erro("A pasta de trabalho " + sistema::utf8DoCaminho(zip_->caminho()) + " não tem a planilha " +
                       std::to_string(indice) + ".");
    }

    // A linha 1 fica guardada; as demais vêm do leitor, para a frente. Pedir uma linha já
    // passada (que não a 1) recomeça a leitura.
    const LinhaOds* linhaDaPrimeira(int numero) {
        if (numero == 1 && cabecalhoConhecido_) return cabecalho_ ? &*cabecalho_ : nullptr;
        if (atual_ && numero >= atual_->primeira && numero < atual_->fim()) return &*atual_;
        if (!leitor_ || numero < fimAnterior_) recomecar();
        try {
            while (!fimTabela_ && (!atual_ || atual_->fim() <= numero)) {
                fimAnterior_ = atual_ ? atual_->fim() : fimAnterior_;
                LinhaOds proxima;
                if (!leitor_->proximaLinha(proxima)) {
                    fimTabela_ = true;
                    atual_.reset();
                    break;
                }
                if (!cabecalhoConhecido_) {
                    cabecalhoConhecido_ = true;
                    if (proxima.primeira == 1) cabecalho_ = proxima;
                }
                atual_ = std::move(proxima);
            }
        } catch (...) {
            leitor_.reset();  // a próxima chamada recomeça do início
            throw;
        }
        if (!cabecalhoConhecido_ && fimTabela_) cabecalhoConhecido_ = true;
        if (atual_ && numero >= atual_->primeira && numero < atual_->fim()) return &*atual_;
        return nullptr;
    }

    void recomecar() {
        leitor_.reset();
        zip_ = std::make_unique<ArquivoZip>(zip_->caminho(), limites_);  // limite total de novo por passada
        leitor_ = std::make_unique<LeitorTabelaOds>(*zip_, 0, modo_);
        atual_.reset();
        fimAnterior_ = 1;
        fimTabela_ = false;
    }

    // O caminho fica aqui, e não só no zip: a leitura recomeçada troca o zip no meio dela.
    std::filesystem::path caminho_;
    LimitesZip limites_;
    ModoTexto modo_;
    std::unique_ptr<ArquivoZip> zip_;  // vive mais que o leitor, declarado antes
    mutable std::optional<std::vector<std::string>> nomes_;
    std::unique_ptr<LeitorTabelaOds> leitor_;
    std::optional<LinhaOds> atual_;
    std::int64_t fimAnterior_ = 1;  // as linhas de fimAnterior_ até atual_ estão vazias
    bool fimTabela_ = false;
    bool cabecalhoConhecido_ = false;
    std::optional<LinhaOds> cabecalho_;
};

}  // namespace

std::unique_ptr<PastaTrabalho> abrirOds(const std::filesystem::path& caminho, LimitesZip limites, ModoTexto modo) {
    return traduzirFalhaZip(caminho, [&]() -> std::unique_ptr<PastaTrabalho> {
        return std::make_unique<PastaOds>(caminho, limites, modo);
    });
}

}  // namespace orbe::planilha
