#pragma once
// A primeira planilha em fatias de linhas, para quem a lê com várias threads.
//
// Uma thread (a da leitura) tira as fatias em ordem do LeitorFatias; cada fatia pode ir
// para qualquer thread, que a decodifica (LeitorFatias::decodificar) e lê as suas células;
// de volta à thread da leitura, em ordem, cada fatia é confirmada antes de valer.
//
//   auto leitor = pasta.lerFatias(colunas);
//   while (auto fatia = leitor->proximaFatia()) {     // várias podem estar em curso
//       leitor->decodificar(*fatia);                  // em qualquer thread
//       ... fatia->texto(i, c), fatia->valor(i, c) ... // na mesma thread, depois
//       // de volta à thread da leitura, na ordem em que saíram:
//       if (!leitor->confirmar(*fatia)) { descartar esta e as tiradas depois dela; continuar }
//       leitor->devolver(std::move(fatia));           // a memória serve às próximas
//   }
//
// O .xlsx dá fatias de XML bruto (umas 256 linhas, cortadas nos "</row>"): o XML, as
// células e os textos são decodificados onde a fatia for decodificada. Os outros formatos
// dão fatias já decodificadas na thread da leitura; decodificar não faz nada.
// Os textos, os valores e os erros de célula são os mesmos de PastaTrabalho::texto e ::valor.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pasta_trabalho.h"

namespace orbe::planilha {

struct LinhaXlsx;
class TextosCompartilhados;
class EscritorCsv;

// Linhas seguidas da planilha, em ordem crescente de número; as que o arquivo não traz
// (vazias) não aparecem no .xlsx. Uma fatia é de uma thread de cada vez.
class FatiaLinhas {
public:
    FatiaLinhas();
    ~FatiaLinhas();
    FatiaLinhas(const FatiaLinhas&) = delete;
    FatiaLinhas& operator=(const FatiaLinhas&) = delete;

    // A posição na sequência do leitor: 0, 1, 2, …
    std::uint64_t ordem() const { return ordem_; }

    // Depois de decodificada: as linhas i = 0 .. quantidade()-1.
    int quantidade() const;
    int numero(int i) const;   // o número da linha na planilha (a partir de 1)
    int colunas(int i) const;  // a última coluna com célula na linha (as depois dela são vazias)

    // A conversão padrão da célula (coluna a partir de 1; fora das postas, ""); a vista vale
    // enquanto a fatia existir. Lança orbe::Erro (planilha, referência e motivo) para uma
    // célula ilegível, como PastaTrabalho::texto.
    std::string_view texto(int i, int coluna);
    // O valor da célula (tipo, número, texto), para qualquer coluna; lança como texto().
    ValorCelula valor(int i, int coluna) const;

    // Ler além das linhas desta fatia falha com este erro (nulo: não falha). A fatia com ele
    // é a última da sequência. Quem não precisa de linha depois destas não o lança.
    const std::exception_ptr& falhaDepois() const { return falhaDepois_; }

    // ----- Para quem implementa um LeitorFatias -----
    void definirOrdem(std::uint64_t ordem) { ordem_ = ordem; }
    // Pronta: as linhas estão postas (decodificar não tem mais o que fazer).
    bool decodificada() const { return decodificada_; }
    void marcarDecodificada() { decodificada_ = true; }
    // Não se deixou decodificar sozinha: confirmar a recusa.
    bool irregular() const { return irregular_; }
    void marcarIrregular() { irregular_ = true; }
    void definirFalhaDepois(std::exception_ptr falha) { falhaDepois_ = std::move(falha); }
    // Fatia do .xlsx: o XML das linhas, como está na parte, ainda por decodificar; na última,
    // pode ir até o fim da parte (o corte não achou o fim dos dados).
    std::string& xmlBruto() { return xml_; }
    bool ateOFimDaParte() const { return ateOFimDaParte_; }
    void marcarAteOFimDaParte() { ateOFimDaParte_ = true; }
    // As linhas decodificadas (.xlsx, .xlsb): as células como o leitor de linhas as deixa, e a
    // tabela de textos compartilhados a que elas se referem. proximaLinhaXlsx dá o lugar da
    // linha seguinte (de uma fatia reaproveitada, com a memória das células), que só conta
    // depois de contarLinhaXlsx.
    LinhaXlsx& proximaLinhaXlsx();
    void contarLinhaXlsx() { ++usadas_; }
    void descartarLinhasXlsx() { usadas_ = 0; }
    void usarTextos(const TextosCompartilhados* textos) { textos_ = textos; }
    // Para ser tirada de novo: vazia, com a memória das linhas e do XML guardada.
    void reaproveitar();
    // Linhas de outro formato, célula a célula, colunas 1, 2, … em ordem.
    void comecarLinha(int numero);
    void acrescentarCelula(ValorCelula valor, std::string texto);
    void acrescentarCelulaIlegivel(std::exception_ptr erro);

private:
    struct CelulaLida {
        ValorCelula valor;
        std::string texto;
        std::exception_ptr erro;
    };
    struct LinhaLida {
        int numero = 0;
        std::vector<CelulaLida> celulas;
    };

    std::uint64_t ordem_ = 0;
    bool decodificada_ = false;
    bool irregular_ = false;
    bool ateOFimDaParte_ = false;
    std::exception_ptr falhaDepois_;
    std::string xml_;
    std::vector<LinhaXlsx> linhas_;  // as primeiras usadas_ valem
    std::size_t usadas_ = 0;
    const TextosCompartilhados* textos_ = nullptr;
    std::vector<LinhaLida> lidas_;  // outro formato: preenchidas pela leitura
};

class LeitorFatias {
public:
    virtual ~LeitorFatias() = default;

    // Na thread da leitura: a próxima fatia, em ordem; nulo no fim da planilha. Não lança por
    // erro de leitura: ele fica na fatia (falhaDepois) e a sequência acaba nela.
    virtual std::unique_ptr<FatiaLinhas> proximaFatia() = 0;

    // Em qualquer thread, ao mesmo tempo que outras fatias do mesmo leitor (o leitor só é
    // lido): decodifica a fatia bruta; sem efeito na já decodificada. Não lança: o que
    // impede a decodificação fica para confirmar.
    virtual void decodificar(FatiaLinhas& fatia) const = 0;

    // Na thread da leitura, em ordem, cada fatia depois de decodificada e antes de valer.
    // Verdadeiro: ela vale. Falso: ela não pôde ser decodificada sozinha (XML fora do comum,
    // linha sem número no começo da fatia, fórmula compartilhada de outra fatia...): ela e as
    // tiradas depois dela não valem, e proximaFatia (ainda que já tenha dado nulo) recomeça
    // das linhas dela, lidas então em ordem na thread da leitura, com os mesmos textos e os
    // mesmos erros.
    virtual bool confirmar(FatiaLinhas& fatia) = 0;

    // Verdadeiro quando cada linha traz todas as suas células (para uma cópia da planilha);
    // falso quando só as colunas pedidas a lerFatias.
    virtual bool linhasCompletas() const = 0;

    // Na thread da leitura: uma fatia já usada volta ao leitor, que reaproveita a memória dela
    // nas próximas (o padrão só a apaga).
    virtual void devolver(std::unique_ptr<FatiaLinhas> fatia) { fatia.reset(); }
};

// A linha i da fatia como vai na cópia CSV de PastaTrabalho::salvarCsv: acrescenta a
// `campos` os campos até a última coluna com valor e devolve quantos são (0: nenhum valor).
// Lança como texto(). Em qualquer thread.
int camposCsv(FatiaLinhas& fatia, int i, std::string& campos);

// A cópia CSV de uma planilha, montada com as linhas das fatias, em ordem, no formato de
// PastaTrabalho::salvarCsv; nada aparece no destino antes de concluir().
class CopiaCsvFatias {
public:
    // Lança orbe::Erro se o destino não aceitar a gravação.
    CopiaCsvFatias(const std::filesystem::path& destino, sistema::Sonda* sonda);
    ~CopiaCsvFatias();  // sem concluir(), o temporário some
    CopiaCsvFatias(const CopiaCsvFatias&) = delete;
    CopiaCsvFatias& operator=(const CopiaCsvFatias&) = delete;

    // Linhas em ordem crescente, com os campos de camposCsv.
    void linha(int numero, std::string_view campos, int quantosCampos);
    void concluir();
    const std::filesystem::path& destino() const { return destino_; }

private:
    std::filesystem::path destino_;
    std::unique_ptr<EscritorCsv> escritor_;
};

// Linhas de 256 em 256, lidas por PastaTrabalho::valor e ::texto na thread da leitura, das
// colunas 1 a `colunas`, da linha 1 à 1048576 (quem lê para quando não precisa de mais).
// É o que PastaTrabalho::lerFatias dá por padrão.
std::unique_ptr<LeitorFatias> fatiasPorCelula(PastaTrabalho& pasta, int colunas);

}  // namespace orbe::planilha
