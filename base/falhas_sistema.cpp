#include "base/falhas_sistema.h"

#include "base/caminho_utf8.h"

namespace orbe::sistema {

namespace {

class CategoriaFalhaArquivo : public std::error_category {
public:
    const char* name() const noexcept override { return "orbe.arquivo"; }
    std::string message(int valor) const override {
        switch (static_cast<FalhaArquivo>(valor)) {
            case FalhaArquivo::somenteLeitura: return "o arquivo é somente leitura";
            case FalhaArquivo::protegido: return "o arquivo está protegido contra alterações";
            case FalhaArquivo::pastaSemGravacao: return "a pasta não permite gravar arquivos";
            case FalhaArquivo::emUso: return "o arquivo está em uso por outro programa";
            case FalhaArquivo::soquete: return "o caminho é um soquete, não um arquivo";
            case FalhaArquivo::canal: return "o caminho é um canal (FIFO), não um arquivo";
            case FalhaArquivo::dispositivo: return "o caminho é um dispositivo, não um arquivo";
            case FalhaArquivo::travado: return "outro programa já tem a trava";
            case FalhaArquivo::temporarioTrocado:
                return "o arquivo temporário da gravação foi trocado por outro no meio dela (outro usuário ou "
                       "programa grava nessa pasta)";
        }
        return "falha de arquivo número " + std::to_string(valor);
    }
};

}  // namespace

const std::error_category& categoriaFalhaArquivo() {
    static const CategoriaFalhaArquivo categoria;
    return categoria;
}

std::error_code make_error_code(FalhaArquivo falha) {
    return {static_cast<int>(falha), categoriaFalhaArquivo()};
}

std::string motivoEmPortugues(std::error_code erro) {
    using std::errc;
    if (erro.category() == categoriaFalhaArquivo()) return erro.message();
    if (erro == errc::no_such_file_or_directory) return "arquivo ou pasta não encontrado";
    if (erro == errc::permission_denied) return "permissão negada";
    if (erro == errc::operation_not_permitted) return "operação não permitida pelo sistema";
    if (erro == errc::is_a_directory) return "o caminho é uma pasta";
    if (erro == errc::not_a_directory) return "parte do caminho não é uma pasta";
    if (erro == errc::no_space_on_device) return "não há espaço no disco";
    if (erro == errc::read_only_file_system) return "o disco só permite leitura";
    if (erro == errc::file_exists) return "o arquivo já existe";
    if (erro == errc::too_many_files_open || erro == errc::too_many_files_open_in_system)
        return "arquivos abertos demais";
    if (erro == errc::filename_too_long) return "nome de arquivo longo demais";
    if (erro == errc::device_or_resource_busy || erro == errc::text_file_busy) return "o arquivo está em uso";
    if (erro == errc::io_error) return "erro de leitura ou gravação no dispositivo";
    if (erro == errc::cross_device_link) return "origem e destino ficam em discos diferentes";
    if (erro == errc::too_many_symbolic_link_levels) return "ligações simbólicas demais no caminho";
    if (erro == errc::file_too_large) return "arquivo grande demais";
    if (erro == errc::directory_not_empty) return "a pasta não está vazia";
    if (erro == errc::not_enough_memory) return "não há memória suficiente";
    if (erro == errc::no_such_device_or_address) return "o caminho não é um arquivo comum";
    if (erro == errc::interrupted) return "a operação foi interrompida";
    return "erro do sistema número " + std::to_string(erro.value());
}

// Pela camada do sistema: no Windows um nome com UTF-16 inválido não lança (u8string lançaria
// no meio de uma mensagem de erro).
std::string caminhoParaMensagem(const std::filesystem::path& caminho) { return utf8DoCaminho(caminho); }

std::string mensagemFalhaGravacao(const std::filesystem::path& caminho, std::error_code erro) {
    return "Não foi possível gravar o arquivo \"" + caminhoParaMensagem(caminho) + "\": " + motivoEmPortugues(erro) +
           ".";
}

std::string mensagemFalhaLeitura(const std::filesystem::path& caminho, std::error_code erro) {
    return "Não foi possível ler o arquivo \"" + caminhoParaMensagem(caminho) + "\": " + motivoEmPortugues(erro) +
           ".";
}

}  // namespace orbe::sistema
