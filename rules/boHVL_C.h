#pragma once
// Unidade boHVL_C: o registro de resultado TSubVoHVL e a classe das regras de campo
// TboHVLConcessionaria (as dezesseis regras, os catálogos de itens, conexaoNota, MD5, IsOpen).
// Textos em windows-1252, como textos curtos.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/data_hora.h"
#include "base/short_string.h"
#include "base/sistema.h"

namespace orbe {

class ListasReferencia;  // rules/listas_referencia.h

class TboHVLConcessionaria {
public:
    // Registro de resultado de uma regra; nasce com três textos vazios e sucesso falso.
    class TSubVoHVL {
    public:
        ShortString getMensagem() const { return mensagem; }
        bool getSucesso() const { return sucesso; }
        ShortString getValor() const { return valor; }
        ShortString getDado() const { return dado; }
        void setMensagem(const ShortString& texto) { mensagem = texto; }
        void setSucesso(bool flag) { sucesso = flag; }
        void setValor(const ShortString& texto) { valor = texto; }
        void setDado(const ShortString& texto) { dado = texto; }

    private:
        ShortString mensagem;
        bool sucesso = false;
        ShortString valor;
        ShortString dado;
    };

    // pastaPrograma: onde estão vrt1.dll, vrt2.dll e vrt3.dll.
    // hoje: a data corrente da estação (ano corrente da leitura de datas).
    TboHVLConcessionaria(std::filesystem::path pastaPrograma, Data hoje);
    ~TboHVLConcessionaria();
    TboHVLConcessionaria(const TboHVLConcessionaria&) = delete;
    TboHVLConcessionaria& operator=(const TboHVLConcessionaria&) = delete;

    // As regras de campo: cada uma devolve um registro novo, do chamador.
    TSubVoHVL validaNotaHVL(ShortString sCampo, std::uint8_t index, std::uint8_t anexo,
                            bool conexao) const;
    TSubVoHVL validaTipoVooHVL(ShortString sCampo) const;
    TSubVoHVL validaSexoHVL(ShortString sCampo) const;
    TSubVoHVL validaIdadeHVL(ShortString sCampo) const;
    TSubVoHVL validaEscolaridadeHVL(ShortString sCampo) const;
    TSubVoHVL validaTipoAcessoHVL(ShortString sCampo) const;
    TSubVoHVL validaNotaGeralHVL(ShortString sCampo) const;
    TSubVoHVL validaQtEmbarqueHVL(ShortString sCampo) const;
    TSubVoHVL validaNumeroVoo(ShortString sCampo) const;
    TSubVoHVL validaAeroportoHVL(ShortString sCampo, ShortString sComparar) const;
    TSubVoHVL validaEmpresaHVL(ShortString sCampo) const;
    TSubVoHVL validaDataHVL(ShortString sCampo, ShortString sRef) const;
    TSubVoHVL validaHoraHVL(ShortString sCampo) const;
    TSubVoHVL validaLocalEntrevistaHVL(ShortString sCampo) const;
    TSubVoHVL validaNomeHVL(ShortString sCampo, std::uint8_t x) const;
    TSubVoHVL validaConexaoPax(ShortString sCampo) const;

    // Catálogos de itens: o nome da coluna na posição i.
    ShortString itensNotaI(std::uint8_t i) const;
    ShortString itensNotaII(std::uint8_t i) const;
    ShortString itensNotaIII(std::uint8_t i) const;
    ShortString itensNotaIV(std::uint8_t i) const;
    ShortString itensNotaV(std::uint8_t i) const;
    ShortString itensNotaVI(std::uint8_t i) const;
    ShortString itensNotaVII(std::uint8_t i) const;

    // Lança orbe::Erro (conversão) quando nota não é inteiro num item de conexão.
    bool conexaoNota(ShortString nota, std::uint8_t tipo, std::uint8_t i, bool conexao) const;

    // A execução avisa o começo de cada bloco de linhas: daí em diante as listas de referência
    // são conferidas (e relidas, se mudaram) só no aviso, e uma edição vale a partir do bloco
    // seguinte. Entre dois avisos as regras não tocam o disco nem mudam nada: as linhas de um
    // bloco podem ser validadas em várias threads. Sem o aviso, cada consulta confere.
    void novoBloco() const;
    // Verdadeiro se o próximo novoBloco() vai reler uma lista: antes dele, as validações em
    // curso têm de terminar. Pode ser chamada com elas em curso.
    bool listasPrecisamReler() const;

    // 32 dígitos hexadecimais maiúsculos; lança orbe::Erro nomeando o arquivo.
    std::string MD5(const std::filesystem::path& filename) const;
    bool IsOpen(const std::filesystem::path& fname) const;
    // O mesmo, com o que mostrou o uso: a execução diz se foi só o arquivo de trava.
    sistema::UsoArquivo usoDoArquivo(const std::filesystem::path& fname) const;

private:
    std::filesystem::path pasta_;
    Data hoje_;
    std::unique_ptr<ListasReferencia> listas_;
};

using TSubVoHVL = TboHVLConcessionaria::TSubVoHVL;

}  // namespace orbe
