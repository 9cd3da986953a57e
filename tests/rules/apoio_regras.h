#pragma once
// Apoio dos testes das regras: textos do sistema em windows-1252, pasta temporária do
// programa com as listas de referência e a data fixa de hoje.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/codigo_pagina.h"
#include "base/data_hora.h"
#include "base/sistema.h"
#include "rules/boHVL_C.h"

#include <gtest/gtest.h>

namespace orbe::teste {

// As expectativas são escritas em UTF-8 e comparadas em windows-1252.
inline std::string w(std::string_view utf8) { return win1252DeUtf8(utf8); }

inline constexpr Data kHoje{2020, 3, 20};

// O registro esperado de uma regra, com os textos em UTF-8.
struct Esperado {
    bool sucesso;
    std::string mensagem;
    std::string valor;
    std::string dado;
};

inline void conferir(const TSubVoHVL& r, const Esperado& e) {
    EXPECT_EQ(r.getSucesso(), e.sucesso);
    EXPECT_EQ(utf8DeWin1252(r.getMensagem()), e.mensagem);
    EXPECT_EQ(utf8DeWin1252(r.getValor()), e.valor);
    EXPECT_EQ(utf8DeWin1252(r.getDado()), e.dado);
}

// Pares (texto da célula em UTF-8, registro esperado) de uma regra de um só argumento.
using Casos = std::vector<std::pair<std::string, Esperado>>;

template <typename Regra>
void conferirCasos(const Casos& casos, Regra regra) {
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE("texto [" + texto + "]");
        conferir(regra(ShortString(w(texto))), esperado);
    }
}

// Pasta do programa só do teste; apagada no fim.
class PastaTemporaria {
public:
    PastaTemporaria() {
        // Como o mkdtemp, mas portátil: create_directory só é verdadeiro para uma pasta nova.
        static std::atomic<unsigned> contador{0};
        const auto base = std::filesystem::temp_directory_path();
        const auto semente = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (int tentativa = 0; tentativa < 100 && caminho_.empty(); ++tentativa) {
            const auto candidata = base / ("orbe-regras-" + std::to_string(semente % 1'000'000'007ull) + "-" +
                                           std::to_string(contador++));
            if (std::filesystem::create_directory(candidata)) caminho_ = candidata;
        }
    }
    ~PastaTemporaria() {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }

    // Grava bytes exatos (o teste escolhe marca e fim de linha).
    std::filesystem::path gravar(const std::string& nome, std::string_view bytes) const {
        std::filesystem::path arquivo = caminho_ / nome;
        mudarEEsperarAviso(arquivo.parent_path(), [&] {
            std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
            saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
        return arquivo;
    }

    // Troca atômica: grava ao lado e renomeia por cima (novo inode).
    void substituir(const std::string& nome, std::string_view bytes) const {
        std::filesystem::path temporario = gravar(nome + ".novo", bytes);
        mudarEEsperarAviso(caminho_, [&] { std::filesystem::rename(temporario, caminho_ / nome); });
    }

    void apagar(const std::string& nome) const {
        mudarEEsperarAviso(caminho_, [&] { std::filesystem::remove(caminho_ / nome); });
    }

private:
    // No Linux o inotify já tem o evento quando a gravação volta; o Windows (e mais ainda o
    // wine, que o recebe do inotify num outro processo) pode entregar o aviso da pasta um
    // instante depois. Lá cada mudança espera o aviso chegar a uma vigia testemunha.
    template <typename Mudar>
    static void mudarEEsperarAviso(const std::filesystem::path& pasta, Mudar&& mudar) {
#ifdef _WIN32
        sistema::VigiaArquivos testemunha(pasta);
        mudar();
        for (int espera = 0; espera < 500 && !testemunha.houveMudanca(); ++espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
#else
        (void)pasta;
        mudar();
#endif
    }

public:

private:
    std::filesystem::path caminho_;
};

}  // namespace orbe::teste
