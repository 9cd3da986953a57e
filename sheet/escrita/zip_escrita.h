#pragma once
// Um pacote zip gravado de uma só passada, sem voltar atrás na saída: as partes grandes vão
// comprimidas à medida que são montadas, com o descritor de dados (CRC e tamanhos) depois
// delas; as montadas noutro lugar entram já comprimidas; o diretório central fecha o pacote.
// Sem Zip64: um pacote ou uma parte que passe de 4 GiB é recusado com o motivo.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "escrita/compressao_parte.h"

namespace orbe::planilha {

class EscritaZip {
public:
    // `saida` recebe os bytes do pacote em ordem; lança para interromper.
    explicit EscritaZip(std::function<void(std::string_view)> saida);

    // Uma parte pequena, inteira na memória.
    void gravarParte(std::string_view nome, std::string_view conteudo);

    // Uma parte grande comprimida direto na saída, por um trabalhador; até fecharParte(), nada
    // mais pode ser gravado no pacote.
    CompressaoParte& abrirParte(std::string_view nome);
    void fecharParte();

    // Uma parte comprimida noutro lugar: o resumo dela e quem entrega os bytes comprimidos.
    void acrescentarComprimida(std::string_view nome, const ResumoParte& resumo,
                               const std::function<void(const std::function<void(std::string_view)>&)>& copiar);

    // O diretório central: depois dele o pacote está completo.
    void concluir();

private:
    struct Entrada {
        std::string nome;
        ResumoParte resumo;
        std::uint64_t posicao = 0;
        bool comDescritor = false;
    };
    void emitir(std::string_view bytes);
    void cabecalhoLocal(const Entrada& entrada);
    static void conferirTamanhos(const Entrada& entrada);

    std::function<void(std::string_view)> saida_;
    std::uint64_t posicao_ = 0;
    std::vector<Entrada> entradas_;
    std::unique_ptr<CompressaoParte> aberta_;
};

}  // namespace orbe::planilha
