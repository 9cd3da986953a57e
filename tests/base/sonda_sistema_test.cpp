// A camada do sistema vista pela sonda, igual nos dois sistemas (também sob o wine): a ordem que
// torna a gravação por substituição durável, e as falhas de disco cheio, erro de E/S, acesso
// negado, disco só de leitura e arquivo preso por outro programa em qualquer chamada, sem
// montagens nem root.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/arquivo_texto.h"
#include "base/gravacao_atomica.h"
#include "base/nomes_arquivos.h"
#include "base/sistema.h"
#include "tests/apoio/arquivos.h"
#include "tests/apoio/erro_esperado.h"
#include "tests/apoio/pasta_temporaria.h"
#include "tests/apoio/sonda_teste.h"

namespace {

using namespace orbe;
using sistema::Operacao;
namespace fs = std::filesystem;

std::vector<std::string> nomesNaPasta(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(sistema::utf8DoCaminho(e.path().filename()));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// As chamadas que decidem o que sobra de uma queda de energia, sem as repetições de escrever.
std::vector<Operacao> passosDuraveis(const teste::SondaTeste& sonda) {
    std::vector<Operacao> passos;
    for (Operacao op : sonda.operacoes()) {
        const bool conta = op == Operacao::criar || op == Operacao::escrever || op == Operacao::forcar ||
                           op == Operacao::renomear || op == Operacao::sincronizarPasta;
        if (conta && (passos.empty() || passos.back() != op || op != Operacao::escrever)) passos.push_back(op);
    }
    return passos;
}

// Gravar, forçar ao disco, trocar pelo nome, forçar a pasta: nesta ordem, com o destino novo ou
// com um anterior no lugar, e com mais de um bloco de bytes.
TEST(SondaSistema, GravacaoPorSubstituicaoGravaForcaTrocaESincronizaAPasta) {
    for (const bool haAnterior : {false, true}) {
        SCOPED_TRACE(haAnterior ? "com o anterior" : "destino novo");
        teste::PastaTemporaria pasta;
        const auto destino = pasta / "SBGR202003.vrt";
        if (haAnterior) teste::escreverBytes(destino, "anterior");
        teste::SondaTeste sonda;
        const std::string conteudo = std::string(150000, 'a') + "fim";

        GravacaoAtomica gravacao(destino, {.sonda = &sonda});
        gravacao.escrever(conteudo);
        gravacao.concluir();

        const std::vector<Operacao> esperados = {Operacao::criar, Operacao::escrever, Operacao::forcar,
                                                 Operacao::renomear, Operacao::sincronizarPasta};
        EXPECT_EQ(passosDuraveis(sonda), esperados);
        EXPECT_EQ(teste::lerBytes(destino), conteudo);
        EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::string>{"SBGR202003.vrt"});
        // O temporário é o que se grava e força; o destino, o que se troca.
        for (const auto& chamada : sonda.chamadas()) {
            if (chamada.operacao == Operacao::escrever || chamada.operacao == Operacao::forcar) {
                EXPECT_TRUE(nomes::ehTemporario(sistema::utf8DoCaminho(chamada.caminho.filename())));
            }
            if (chamada.operacao == Operacao::renomear) {
                EXPECT_EQ(chamada.caminho, destino);
            }
        }
    }
}

struct CasoFalha {
    const char* nome;
    Operacao operacao;
    int vez;
    std::error_code erro;
    const char* motivo;  // o fim da mensagem ao usuário
};

const CasoFalha kFalhas[] = {
    {"disco cheio no primeiro bloco", Operacao::escrever, 1, make_error_code(std::errc::no_space_on_device),
     "não há espaço no disco"},
    {"disco cheio no terceiro bloco", Operacao::escrever, 3, make_error_code(std::errc::no_space_on_device),
     "não há espaço no disco"},
    {"erro de E/S no segundo bloco", Operacao::escrever, 2, make_error_code(std::errc::io_error),
     "erro de leitura ou gravação no dispositivo"},
    {"erro de E/S ao forçar ao disco", Operacao::forcar, 1, make_error_code(std::errc::io_error),
     "erro de leitura ou gravação no dispositivo"},
    {"pasta sem acesso ao criar o temporário", Operacao::criar, 1, make_error_code(std::errc::permission_denied),
     "permissão negada"},
    {"disco só de leitura ao conferir o destino", Operacao::consultar, 1,
     make_error_code(std::errc::read_only_file_system), "o disco só permite leitura"},
    {"disco só de leitura ao trocar", Operacao::renomear, 1, make_error_code(std::errc::read_only_file_system),
     "o disco só permite leitura"},
    {"destino preso por outro programa ao trocar", Operacao::renomear, 1,
     make_error_code(sistema::FalhaArquivo::emUso), "o arquivo está em uso por outro programa"},
};

// Em qualquer chamada, com qualquer desses erros: a mensagem nomeia o destino e o motivo, o
// arquivo anterior fica inteiro e nenhum temporário sobra na pasta.
TEST(SondaSistema, FalhaEmQualquerChamadaDeixaOAnteriorInteiroESemTemporario) {
    for (const CasoFalha& caso : kFalhas) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria pasta;
        const auto destino = pasta / "SBGRhvl032020.html";
        teste::escreverBytes(destino, "anterior");
        teste::SondaTeste sonda;
        sonda.falharNa(caso.operacao, caso.vez, caso.erro);

        EXPECT_THROW_MSG(
            {
                GravacaoAtomica gravacao(destino, {.sonda = &sonda});
                for (int i = 0; i < 4; ++i) gravacao.escrever(std::string(70000, 'x'));
                gravacao.concluir();
            },
            sistema::mensagemFalhaGravacao(destino, caso.erro));
        EXPECT_NE(sistema::mensagemFalhaGravacao(destino, caso.erro).find(caso.motivo), std::string::npos);
        EXPECT_EQ(teste::lerBytes(destino), "anterior");
        EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::string>{"SBGRhvl032020.html"});
    }
}

// A leitura inteira: um erro de E/S no meio não entrega metade do arquivo.
TEST(SondaSistema, ErroDeLeituraNoMeioNaoEntregaMetade) {
    teste::PastaTemporaria pasta;
    const auto caminho = pasta.gravar("vrt1.dll", std::string(200000, 'z'));
    teste::SondaTeste sonda;
    sonda.falharNa(Operacao::ler, 2, make_error_code(std::errc::io_error));
    std::string lido = "lixo";
    EXPECT_EQ(sistema::lerConteudo(caminho, lido, sistema::kSemLimite, &sonda), std::errc::io_error);
    EXPECT_TRUE(lido.empty());
    EXPECT_EQ(sonda.quantas(Operacao::ler), 2);

    teste::SondaTeste semFalha;
    EXPECT_FALSE(sistema::lerConteudo(caminho, lido, sistema::kSemLimite, &semFalha));
    EXPECT_EQ(lido.size(), 200000u);
}

}  // namespace
