// Fora do libFuzzer: repete cada entrada de um corpus (pastas ou arquivos) pelo alvo.
// É o que o ctest roda, para que toda entrada que já derrubou um leitor continue testada.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);
// Opcional, como no libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::filesystem::path> entradasDe(const std::filesystem::path& caminho) {
    std::vector<std::filesystem::path> entradas;
    std::error_code erro;
    if (std::filesystem::is_directory(caminho, erro)) {
        for (const auto& item : std::filesystem::directory_iterator(caminho))
            if (item.is_regular_file()) entradas.push_back(item.path());
        std::sort(entradas.begin(), entradas.end());
    } else if (std::filesystem::is_regular_file(caminho, erro)) {
        entradas.push_back(caminho);
    }
    return entradas;
}

bool repetir(const std::filesystem::path& entrada) {
    std::ifstream arquivo(entrada, std::ios::binary);
    if (!arquivo) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    // Mesmo uma entrada vazia passa por um ponteiro válido, como no libFuzzer.
    static const std::uint8_t kVazio = 0;
    const auto* dados = bytes.empty() ? &kVazio : reinterpret_cast<const std::uint8_t*>(bytes.data());
    LLVMFuzzerTestOneInput(dados, bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s PASTA_OU_ARQUIVO...\n", argv[0]);
        return 64;
    }
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    std::size_t repetidas = 0;
    for (int i = 1; i < argc; ++i) {
        auto entradas = entradasDe(argv[i]);
        if (entradas.empty()) {
            // Um corpus que sumiu não pode passar por teste verde.
            std::fprintf(stderr, "nenhuma entrada em %s\n", argv[i]);
            return 1;
        }
        for (const auto& entrada : entradas) {
            std::fprintf(stderr, "%s\n", entrada.c_str());
            if (!repetir(entrada)) {
                std::fprintf(stderr, "não foi possível ler %s\n", entrada.c_str());
                return 1;
            }
            ++repetidas;
        }
    }
    std::fprintf(stderr, "%zu entradas repetidas sem falha\n", repetidas);
    return 0;
}
