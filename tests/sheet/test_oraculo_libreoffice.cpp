// O LibreOffice como oráculo dos formatos que o sistema lê por conta própria e que nenhum
// programa daqui grava (Excel 5.0/95, .xlsb): os arquivos de teste vêm de um gerador nosso,
// e o LibreOffice, que também os lê, os grava em .xlsx. Cada planilha dessa cópia, lida pelo
// leitor de .xlsx, tem de dar a mesma cópia CSV (a conversão padrão de cada célula) que a
// pasta original lida pelo leitor do formato.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sheet/pasta_trabalho.h"
#include "test_xlsx_montagem.h"

namespace orbe::planilha {
namespace {

namespace fs = std::filesystem;

std::string entreAspas(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool temSoffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

class OraculoLibreOffice : public ::testing::TestWithParam<const char*> {};

TEST_P(OraculoLibreOffice, CadaPlanilhaDaAMesmaCopiaCsvQueALidaPeloLibreOffice) {
    if (!temSoffice()) GTEST_SKIP() << "soffice não está instalado (pacote libreoffice-calc-nogui)";
    const fs::path original = fs::path(ORBE_FIXTURES) / GetParam();
    teste::PastaTemporaria tmp;
    // Um perfil próprio: outras instâncias em paralelo não atrapalham.
    const std::string comando = "soffice -env:UserInstallation=file://" + (tmp / "perfil").string() +
                                " --headless --convert-to xlsx --outdir " + entreAspas(tmp.caminho().string()) +
                                " " + entreAspas(original.string()) + " >/dev/null 2>&1";
    const int estado = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << comando;
    const fs::path copia = tmp / (original.stem().string() + ".xlsx");

    auto lida = abrirPastaTrabalho(original);
    auto doLibreOffice = abrirPastaTrabalho(copia);
    ASSERT_EQ(lida->quantidadePlanilhas(), doLibreOffice->quantidadePlanilhas());
    for (int i = 1; i <= lida->quantidadePlanilhas(); ++i) {
        EXPECT_EQ(lida->nomePlanilhaUtf8(i), doLibreOffice->nomePlanilhaUtf8(i));
        const std::string sufixo = std::to_string(i) + ".csv";
        lida->salvarCsv(i, tmp / ("lida" + sufixo));
        doLibreOffice->salvarCsv(i, tmp / ("libreoffice" + sufixo));
        const std::string esperado = teste::lerBytes(tmp / ("libreoffice" + sufixo));
        EXPECT_FALSE(esperado.empty()) << "planilha " << i;
        EXPECT_EQ(teste::lerBytes(tmp / ("lida" + sufixo)), esperado) << "planilha " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Gerados, OraculoLibreOffice,
                         ::testing::Values("pesquisa_v_excel95.xls", "xls95_valores_especiais.xls",
                                           "pesquisa_v_binaria.xlsb", "xlsb_valores_especiais.xlsb",
                                           "textos_unicode.xlsb", "textos_unicode.xls",
                                           "textos_unicode_excel95.xls"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string nome;
                             for (const char* c = i.param; *c; ++c)
                                 nome += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return nome;
                         });

}  // namespace
}  // namespace orbe::planilha
#endif  // _WIN32
