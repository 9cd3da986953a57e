#pragma once
// Apoio dos testes da janela: relógio fixo, uma pasta de trabalho falsa e a janela montada
// com diálogos roteirizados.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/uValidacaoHVL.h"
#include "base/data_hora.h"
#include "dialogos_roteiro.h"
#include "sheet/pasta_trabalho.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/pasta_temporaria.h"

// Os testes da janela ficam no espaço global; a pasta e os arquivos vêm de tests/apoio/.
using orbe::teste::escreverBytes;
using orbe::teste::lerBytes;
using orbe::teste::PastaTemporaria;

class RelogioFixo : public orbe::Relogio {
public:
    orbe::DataHora agora() const override { return {{2020, 3, 20}, 10, 30, 15, 0}; }
};

// Primeira planilha com uma linha de cabeçalho de textos (colunas 1..colunas) e, abaixo,
// linhas em branco: a contagem dá 1 e só o cabeçalho é conferido.
class PastaSoCabecalho : public orbe::planilha::PastaTrabalho {
public:
    PastaSoCabecalho(std::string textoCabecalho, int colunas)
        : textoCabecalho_(std::move(textoCabecalho)), colunas_(colunas) {}
    int quantidadePlanilhas() const override { return 1; }
    std::string nomePlanilha(int) const override { return "Pesquisa"; }
    orbe::planilha::ValorCelula valor(int linha, int coluna) override;
    std::string_view texto(int linha, int coluna) override;
    void salvarCsv(int, const std::filesystem::path&) override {}

private:
    std::string textoCabecalho_;
    int colunas_;
};

// Duas críticas de SBXX 03/2020, em windows-1252: GENERO da linha 2 e IDADE da linha 3.
inline const std::string kCritica1 = "15/03/2020;09:05;Maria;2;GENERO;Valor [X] inv\xE1lido";
inline const std::string kCritica2 = "15/03/2020;';Jos\xE9;3;IDADE;Valor [] vazio";

// Arquivo de críticas de SBXX 03/2020 com as críticas dadas (linhas de seis campos).
void gravarArquivoCriticasSbxx(const std::filesystem::path& pasta,
                               const std::vector<std::string>& criticas);

// vrt4.dll com SBXX na classe V e uma pesquisa .xlsx de verdade só com o cabeçalho da classe V
// (sem entrevistas: nenhuma crítica); com trocarTerceiro, o terceiro título é "ITEM_X" (uma
// crítica na célula C1). Devolve o caminho da pesquisa.
std::filesystem::path gravarPesquisaSoCabecalho(const std::filesystem::path& pasta, bool trocarTerceiro);

struct JanelaDeTeste {
    PastaTemporaria pasta;
    DialogosRoteiro dialogos;
    RelogioFixo relogio;
    std::vector<std::filesystem::path> abertos;  // o que a janela mandou abrir
    // Com um motivo, o abridor anota e falha com ele, como um programa que não abre o arquivo.
    std::optional<std::string> falhaAbridor;
    // Sem o abridor de teste: a janela usa o do sistema (o xdg-open do PATH).
    bool abridorDoSistema = false;
    PastaTemporaria pastaTemporariaUsuario;  // onde a exportação grava
    orbe::ExecucaoValidacao::AbridorPasta abridorPasta;
    std::unique_ptr<TfrmValidacao> janela;

    // vrt.dll com SBXX (sem perguntar), salvo quando semCodigo.
    void criar(bool semCodigo = false);
    // Mostra e ativa (o foco só anda numa janela ativa).
    void mostrar();
    // Cria e mostra a janela com a grade de 03/2020 preenchida com kCritica1 e kCritica2.
    void mostrarComGrade();
    // Escolhe a planilha e o mês como o usuário e clica em Executar.
    void executar(const std::filesystem::path& planilha, const QString& mes = QStringLiteral("03/2020"));
    const std::filesystem::path& pastaPrograma() const { return pasta.caminho(); }
    const std::filesystem::path& pastaExportacao() const { return pastaTemporariaUsuario.caminho(); }
};
