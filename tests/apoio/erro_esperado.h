#pragma once
// A mensagem em português de um orbe::Erro, conferida como parte do teste.
//
//   EXPECT_THROW_MSG(lerArquivoTexto(ausente), "Arquivo não encontrado: " + ausente.string());
//   EXPECT_THROW_MSG(regras.MD5(caminho), HasSubstr("sumiu.xlsx"));
//   EXPECT_THROW_MSG(f(), AllOf(HasSubstr(destino.string()), HasSubstr("campos vazios")));
//
// Um texto pede a mensagem inteira; um matcher do gmock, o que ele descreve. Falha também quando
// nada é lançado ou quando sai outra exceção (com o tipo e o what() dela).

#include <exception>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/erro.h"

namespace orbe::teste {

template <typename Criterio>
::testing::AssertionResult lancaErroCom(const char* textoComando, const char* textoCriterio,
                                        const std::function<void()>& comando, Criterio criterio) {
    const ::testing::Matcher<const std::string&> esperado = ::testing::MatcherCast<const std::string&>(criterio);
    try {
        comando();
    } catch (const Erro& e) {
        const std::string mensagem = e.what();
        ::testing::StringMatchResultListener explicacao;
        if (esperado.MatchAndExplain(mensagem, &explicacao)) return ::testing::AssertionSuccess();
        std::ostringstream descricao;
        esperado.DescribeTo(&descricao);
        auto falha = ::testing::AssertionFailure();
        falha << textoComando << " lançou orbe::Erro com a mensagem\n  " << mensagem << "\nesperada (" << textoCriterio
              << "): " << descricao.str();
        if (!explicacao.str().empty()) falha << "\n  " << explicacao.str();
        return falha;
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << textoComando << " lançou " << typeid(e).name()
                                             << " em vez de orbe::Erro: " << e.what();
    } catch (...) {
        return ::testing::AssertionFailure() << textoComando << " lançou algo que não é orbe::Erro";
    }
    return ::testing::AssertionFailure() << textoComando << " não lançou orbe::Erro";
}

// A mensagem do orbe::Erro que `comando` lança, ou "(nenhum erro)": para tabelas de casos.
inline std::string mensagemDe(const std::function<void()>& comando) {
    try {
        comando();
    } catch (const Erro& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

}  // namespace orbe::teste

// O switch evita que um else de quem chama se prenda ao if (como nas macros do gtest); depois da
// macro, `<< texto` acrescenta à mensagem de falha.
#define ORBE_THROW_MSG_(comando, criterio, falhar)                                                          \
    switch (0)                                                                                              \
    case 0:                                                                                                 \
    default:                                                                                                \
        if (const ::testing::AssertionResult orbe_resultado_ =                                              \
                ::orbe::teste::lancaErroCom(#comando, #criterio, [&]() { comando; }, criterio))             \
            ;                                                                                               \
        else                                                                                                \
            falhar() << orbe_resultado_.message()

// O comando lança orbe::Erro e a mensagem é `criterio` (texto inteiro ou matcher de std::string).
#define EXPECT_THROW_MSG(comando, criterio) ORBE_THROW_MSG_(comando, criterio, ADD_FAILURE)
#define ASSERT_THROW_MSG(comando, criterio) ORBE_THROW_MSG_(comando, criterio, FAIL)
