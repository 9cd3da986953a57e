#include "fuzz/pasta_fuzz.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

namespace orbe::fuzz {

namespace {

// /dev/shm poupa o disco nos milhões de entradas de uma corrida.
std::filesystem::path raizTemporaria() {
    std::error_code erro;
    if (std::filesystem::is_directory("/dev/shm", erro)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

[[noreturn]] void falhaDoApoio(const char* oQue) {
    std::perror(oQue);
    std::abort();
}

struct FecharPasta {
    void operator()(DIR* pasta) const { ::closedir(pasta); }
};

struct FecharDescritor {
    int descritor;
    ~FecharDescritor() { ::close(descritor); }
};

// A pasta do processo: criada na primeira entrada, apagada na saída normal do processo.
const PastaFuzz& pastaDoProcesso() {
    static const PastaFuzz pasta;
    return pasta;
}

}  // namespace

PastaFuzz::PastaFuzz() {
    std::string modelo = (raizTemporaria() / "orbe-fuzz-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) falhaDoApoio("mkdtemp");
    caminho_ = modelo;
}

PastaFuzz::~PastaFuzz() {
    std::error_code erro;
    std::filesystem::remove_all(caminho_, erro);
}

std::filesystem::path PastaFuzz::gravar(std::string_view nome, const std::uint8_t* dados,
                                        std::size_t tamanho) const {
    return gravar(nome, std::string_view(reinterpret_cast<const char*>(dados), tamanho));
}

// Chamadas diretas do sistema: um ofstream por entrada pesa sob o ASan.
std::filesystem::path PastaFuzz::gravar(std::string_view nome, std::string_view bytes) const {
    auto caminho = caminho_ / nome;
    FecharDescritor arquivo{::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (arquivo.descritor < 0) falhaDoApoio("gravar entrada");
    while (!bytes.empty()) {
        ssize_t gravados = ::write(arquivo.descritor, bytes.data(), bytes.size());
        if (gravados <= 0) falhaDoApoio("gravar entrada");
        bytes.remove_prefix(static_cast<std::size_t>(gravados));
    }
    return caminho;
}

// Os leitores e as cópias CSV só criam arquivos soltos: uma pasta dentro da pasta seria
// obra da entrada de outro alvo, e sai com remove_all.
void PastaFuzz::esvaziar() const {
    std::unique_ptr<DIR, FecharPasta> pasta(::opendir(caminho_.c_str()));
    if (!pasta) falhaDoApoio("esvaziar a pasta");
    const int descritor = ::dirfd(pasta.get());
    while (const dirent* item = ::readdir(pasta.get())) {
        std::string_view nome(item->d_name);
        if (nome == "." || nome == "..") continue;
        if (::unlinkat(descritor, item->d_name, 0) == 0) continue;
        std::error_code erro;
        std::filesystem::remove_all(caminho_ / nome, erro);
        if (erro) falhaDoApoio("esvaziar a pasta");
    }
}

PastaDaEntrada::PastaDaEntrada() : pasta_(pastaDoProcesso()) {}

PastaDaEntrada::~PastaDaEntrada() { pasta_.esvaziar(); }

}  // namespace orbe::fuzz
