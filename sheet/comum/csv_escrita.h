#pragma once
// Cópia CSV de uma planilha, gravada aos poucos: a memória não cresce com as linhas.
// Vírgula entre campos, aspas (internas dobradas) quando o campo tem vírgula, aspas, CR
// ou LF, CR LF após cada linha, windows-1252 sem marca.
// O arquivo vai da linha 1 à última linha com valor e da coluna 1 à última coluna com
// valor (todas as linhas com o mesmo número de campos; linhas vazias no meio viram
// linhas de campos vazios). Planilha sem valor nenhum dá arquivo vazio.
// Uma cópia que passaria de 1 GiB com mais de 90% de campos vazios (um valor isolado longe
// dos dados, como em XFD1048576) é recusada antes de gravar: encheria o disco do usuário.
// Nada fica pela metade: tudo vai para temporários na pasta do destino (GravacaoAtomica), e
// só concluir() põe o arquivo final no lugar. As linhas já vão para o
// temporário na forma final, completadas até a maior coluna vista até ali: quando nenhuma
// linha mais larga aparece depois (o caso de uma planilha de pesquisa), o temporário é o
// próprio arquivo final; senão é remontado, com o tamanho de cada linha guardado.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/sonda_sistema.h"

namespace orbe {
class GravacaoAtomica;
}

namespace orbe::planilha {

// Acrescenta a `linha` o campo como vai no arquivo (entre aspas quando preciso).
void acrescentarCampoCsv(std::string& linha, std::string_view campoWin1252);

class EscritorCsv {
public:
    // Lança orbe::Erro (nomeando o destino e o motivo) se o destino estiver em uso por
    // outro programa, não aceitar gravação (pasta, somente leitura, protegido) ou a pasta
    // não puder ser gravada.
    explicit EscritorCsv(const std::filesystem::path& destino, sistema::Sonda* sonda = nullptr);
    ~EscritorCsv();  // sem concluir(), apaga os temporários e não toca no destino
    EscritorCsv(const EscritorCsv&) = delete;
    EscritorCsv& operator=(const EscritorCsv&) = delete;

    // Linhas e colunas a partir de 1; linhas crescentes e, na mesma linha, colunas
    // crescentes. Textos vazios podem ser omitidos. Lança orbe::Erro fora de ordem.
    void celula(int linha, int coluna, std::string_view textoWin1252);
    // Uma linha inteira, já montada como celula() a montaria (campos até a última coluna com
    // valor, separados e entre aspas; montarCampos), depois das linhas já postas.
    void linhaPronta(int linha, std::string_view campos, int quantosCampos);

    // Grava o arquivo final; lança orbe::Erro nomeando o arquivo e o motivo.
    void concluir();

private:
    // Uma linha do temporário: os bytes dos seus campos com valor, quantos campos são e até
    // quantos campos ela foi completada ao ser gravada.
    struct LinhaGravada {
        std::uint32_t bytes;
        std::uint16_t campos;
        std::uint16_t largura;
    };

    void fecharLinhaAtual();
    void gravarRegistro(int campos, std::string_view conteudo, int largura);
    void montarFinal(GravacaoAtomica& saida);
    void recusarCopiaDeCamposVazios() const;
    [[noreturn]] void falhar(const std::string& motivoUtf8) const;

    std::filesystem::path destino_;
    sistema::Sonda* sonda_ = nullptr;
    // Linhas já escritas, completadas até a maior coluna vista antes delas.
    std::unique_ptr<GravacaoAtomica> celulas_;
    std::vector<LinhaGravada> linhasTemporario_;
    std::string linha_;         // campos da linha atual até a última coluna com valor
    std::string fimDeLinha_;    // vírgulas que completam a linha e o CR LF
    int linhaAtual_ = 0;        // 0 = nenhuma linha começada
    int colunaAtual_ = 0;       // última coluna pedida na linha atual
    int camposLinha_ = 0;       // campos já postos em linha_ (última coluna com valor)
    int linhaGravada_ = 0;      // última linha já no temporário
    int ultimaColuna_ = 0;      // maior coluna com valor em todo o arquivo
    std::uint64_t linhasGravadas_ = 0;   // registros no temporário
    std::uint64_t bytesConteudo_ = 0;    // bytes dos campos com valor, já com as vírgulas
    std::uint64_t camposGravados_ = 0;   // soma dos campos de cada registro (mínimo 1)
    std::uint64_t bytesCompletados_ = 0; // vírgulas postas no temporário para completar linhas
    int menorLargura_ = 1 << 16;         // a menor largura com que uma linha foi gravada
    bool concluido_ = false;
};

}  // namespace orbe::planilha
