#pragma once
// Uma planilha .xlsb (registros BIFF12) lida linha a linha, nas mesmas linhas e células do
// .xlsx: a parte nunca fica inteira na memória, só o registro e a linha lidos.

#include <string>

#include "xlsb/xlsb_registros.h"
#include "xlsx/xlsx_estrutura.h"
#include "xlsx/xlsx_planilha.h"

namespace orbe::planilha {

class LeitorPlanilhaXlsb final : public LeitorLinhas {
public:
    LeitorPlanilhaXlsb(ArquivoZip& zip, const PlanilhaXlsx& planilha, const ContextoXlsx& contexto);

    bool proximaLinha(LinhaXlsx& destino) override;

private:
    int numeroDaLinha(const RegistroXlsb& registro) const;
    void lerCelula(const RegistroXlsb& registro, LinhaXlsx& linha, int numeroLinha, int& ultimaColuna) const;
    void preencherNumero(CelulaXlsx& celula, std::uint32_t estilo, double numero) const;
    std::string mensagemCelula(int linha, int coluna, const std::string& motivoUtf8) const;
    [[noreturn]] void falhar(const std::string& motivoUtf8) const;

    const ContextoXlsx& contexto_;
    std::string nomePlanilhaUtf8_;
    LeitorRegistrosXlsb registros_;
    bool emDados_ = false;
    bool terminou_ = false;
    int linhaPendente_ = 0;  // número da linha cujo cabeçalho já foi lido, ainda por devolver
    int ultimaLinha_ = 0;
};

}  // namespace orbe::planilha
