#pragma once
// Uma parte do pacote comprimida aos poucos (deflate do ISA-L no nível 1: o nível fixo da
// zlib custava mais que todo o resto da gravação), com o CRC-32 e os dois tamanhos que o zip
// pede. Com `paralela`, um trabalhador comprime enquanto quem escreve monta o texto seguinte;
// a memória fica em poucos blocos, qualquer que seja o tamanho da parte.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orbe::planilha {

struct ResumoParte {
    std::uint32_t crc = 0;
    std::uint64_t comprimido = 0;
    std::uint64_t original = 0;
};

// Recebe os bytes comprimidos (no trabalhador, se paralela); lança para interromper.
using SaidaComprimida = std::function<void(std::string_view bytes)>;

class CompressaoParte {
public:
    CompressaoParte(SaidaComprimida saida, bool paralela);
    // Sem concluir(): o trabalhador para e o que faltava se perde.
    ~CompressaoParte();
    CompressaoParte(const CompressaoParte&) = delete;
    CompressaoParte& operator=(const CompressaoParte&) = delete;

    // O texto em montagem: quem escreve acrescenta aqui e chama entregarSeCheio() de vez em quando.
    std::string& texto() { return bloco_; }
    void entregarSeCheio() {
        if (bloco_.size() >= kBloco) entregar();
    }
    void escrever(std::string_view bytes) {
        bloco_ += bytes;
        entregarSeCheio();
    }

    // Comprime o resto e fecha; relança a falha da saída, se houve.
    ResumoParte concluir();

    static constexpr std::size_t kBloco = 256 * 1024;

private:
    struct Estado;
    void entregar();
    void trabalhar();
    void comprimir(const std::string& bloco, bool fim);

    SaidaComprimida saida_;
    std::string bloco_;
    std::unique_ptr<Estado> deflate_;
    ResumoParte resumo_;
    bool concluida_ = false;

    // Só com paralela.
    std::thread trabalhador_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::string> fila_;
    std::vector<std::string> livres_;
    bool fim_ = false;
    bool terminou_ = false;
    std::exception_ptr falha_;
};

// Um trecho inteiro comprimido de uma vez (as partes pequenas).
std::string comprimirInteiro(std::string_view texto, ResumoParte& resumo);

}  // namespace orbe::planilha
