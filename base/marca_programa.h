#pragma once
// Enquanto a janela está aberta, uma marca com nome que o instalador procura: instalar por cima
// de um programa aberto deixaria parte dos arquivos velhos e parte novos. No Windows é um mutex
// com nome (na sessão do usuário); nos outros sistemas não há instalador que a procure.

namespace orbe::sistema {

// O nome do mutex, o mesmo que scripts/windows/instalador.nsi abre.
inline constexpr const wchar_t* kNomeMarcaJanelaAberta = L"Local\\OrbeValidacao.JanelaAberta";

class MarcaProgramaAberto {
public:
    MarcaProgramaAberto();
    ~MarcaProgramaAberto();
    MarcaProgramaAberto(const MarcaProgramaAberto&) = delete;
    MarcaProgramaAberto& operator=(const MarcaProgramaAberto&) = delete;

private:
    void* alca_ = nullptr;
};

}  // namespace orbe::sistema
