#pragma once
// Uma parte do pacote comprimida aos poucos (deflate do ISA-L no nível 1: o nível fixo da
// zlib custava mais que todo o resto da gravação), em trechos independentes de um bloco cada,
// com o CRC-32 e os dois tamanhos que o zip pede. Com `paralela`, um trabalhador comprime enquanto quem escreve monta o texto seguinte;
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
    // `corpo`: o fluxo termina numa fronteira de byte sem o bloco final (FULL_FLUSH), para ir
    // entre um começo e um fim comprimidos à parte (trechos de deflate emendados).
    CompressaoParte(SaidaComprimida saida, bool paralela, bool corpo = false);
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
    bool corpo_ = false;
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

// Um trecho de deflate independente (sem dicionário de antes), em fronteira de byte: trechos
// assim emendados em ordem são um fluxo só, que o último (`fim`) fecha. Acrescenta os bytes a
// `saida` e devolve o resumo do trecho. Os bytes dependem só do texto (os trechos pequenos vão
// pela zlib, como comprimirPonta).
ResumoParte comprimirTrecho(std::string_view texto, bool fim, std::string& saida);

// O mesmo pela zlib (nível 1), para o começo e o fim de uma parte: medido, o ISA-L dava às
// vezes tabelas de Huffman diferentes para o mesmo fim de folha, e a cópia tem de sair igual
// byte a byte.
ResumoParte comprimirPonta(std::string_view texto, bool fim, std::string& saida);

// O resumo de duas partes seguidas (o CRC-32 das duas juntas, os tamanhos somados).
ResumoParte emendar(const ResumoParte& antes, const ResumoParte& depois);

}  // namespace orbe::planilha
