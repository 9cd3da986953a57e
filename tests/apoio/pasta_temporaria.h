#pragma once
// A pasta temporária de cada teste: nome novo em cada construção, apagada com tudo dentro ao fim.

#include <filesystem>
#include <string_view>

namespace orbe::teste {

class PastaTemporaria {
public:
    PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    ~PastaTemporaria();

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

    // Grava bytes exatos num arquivo da pasta (o teste escolhe marca e fim de linha). Estas três
    // esperam o aviso da mudança chegar às vigias da pasta (esperarAvisosDaPasta).
    std::filesystem::path gravar(std::string_view nome, std::string_view bytes) const;
    // Troca atômica: grava ao lado e renomeia por cima (novo inode).
    void substituir(std::string_view nome, std::string_view bytes) const;
    void apagar(std::string_view nome) const;

private:
    std::filesystem::path caminho_;
};

// No Windows (e mais ainda no wine, que recebe os avisos do inotify num outro processo) o aviso
// de uma mudança chega às vigias da pasta (sistema::VigiaArquivos) um instante depois dela.
// Grava na pasta uma baliza e espera que uma vigia testemunha a veja: os avisos de uma pasta
// chegam em ordem, então os de tudo o que mudou antes já chegaram a todas as vigias dela. A
// baliza sai antes da volta (o aviso da remoção é de um nome que nenhuma outra vigia vigia).
// Falso se a baliza não pôde ser posta (a pasta sumiu) ou não foi vista. No Linux o aviso já
// chegou quando a mudança volta: não faz nada.
bool esperarAvisosDaPasta(const std::filesystem::path& pasta);

}  // namespace orbe::teste
