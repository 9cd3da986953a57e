#include "tests/apoio/pasta_temporaria.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "base/sistema.h"

#include "tests/apoio/arquivos.h"

namespace orbe::teste {

namespace {

// Sorteio mais contador: nomes distintos entre processos do ctest -j e entre pastas do mesmo teste.
std::string nomeCandidato() {
    static std::atomic<std::uint64_t> contador{0};
    static const std::uint64_t semente =
        std::random_device{}() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return "orbe-teste-" + std::to_string(semente % 1'000'000'007ull) + "-" + std::to_string(contador++);
}

}  // namespace

// Como o mkdtemp, mas portátil: create_directory só é verdadeiro para uma pasta nova.
PastaTemporaria::PastaTemporaria() {
    const auto base = std::filesystem::temp_directory_path();
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        auto candidata = base / nomeCandidato();
        if (std::filesystem::create_directory(candidata)) {
            caminho_ = std::move(candidata);
            return;
        }
    }
    throw std::runtime_error("não foi possível criar uma pasta temporária em " + base.string());
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::remove_all(caminho_, ignorado);
}

namespace {

// No Linux o inotify já tem o evento quando a gravação volta; o Windows (e mais ainda o wine,
// que o recebe do inotify num outro processo) pode entregar o aviso da pasta um instante
// depois. Lá cada mudança espera o aviso chegar a uma vigia testemunha, e os testes das
// listas veem a mudança na consulta seguinte, como no Linux.
template <typename Mudar>
void mudarEEsperarAviso(const std::filesystem::path& pasta, Mudar&& mudar) {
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

}  // namespace

std::filesystem::path PastaTemporaria::gravar(std::string_view nome, std::string_view bytes) const {
    auto arquivo = caminho_ / nome;
    mudarEEsperarAviso(arquivo.parent_path(), [&] { escreverBytes(arquivo, bytes); });
    return arquivo;
}

void PastaTemporaria::substituir(std::string_view nome, std::string_view bytes) const {
    const auto temporario = gravar(std::string(nome) + ".novo", bytes);
    mudarEEsperarAviso(caminho_, [&] { std::filesystem::rename(temporario, caminho_ / nome); });
}

void PastaTemporaria::apagar(std::string_view nome) const {
    mudarEEsperarAviso(caminho_, [&] { std::filesystem::remove(caminho_ / nome); });
}

}  // namespace orbe::teste
