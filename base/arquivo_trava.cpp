#include "base/arquivo_trava.h"

#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "base/texto_util.h"

namespace orbe::sistema {

namespace {

// Um campo da trava para uma mensagem: sem caracteres de controle, curto, sem cortar um
// caractere UTF-8 ao meio.
std::string campoLegivel(std::string_view campo) {
    constexpr std::size_t kMaximo = 64;
    std::string saida;
    for (char c : aparar(campo)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) continue;
        if (saida.size() >= kMaximo && (b & 0xC0) != 0x80) break;
        saida += c;
    }
    return saida;
}

// "dd.mm.aaaa hh:mm" vira "dd/mm/aaaa hh:mm"; outra forma, vazio.
std::string momentoDaTrava(std::string_view campo) {
    static constexpr std::string_view kForma = "00.00.0000 00:00";
    if (campo.size() != kForma.size()) return {};
    std::string saida(campo);
    for (std::size_t i = 0; i < kForma.size(); ++i) {
        const bool digito = campo[i] >= '0' && campo[i] <= '9';
        if (kForma[i] == '0' ? !digito : campo[i] != kForma[i]) return {};
        if (kForma[i] == '.') saida[i] = '/';
    }
    return saida;
}

}  // namespace

// A primeira linha da trava do LibreOffice: campos separados por vírgula (com "\" antes de
// vírgula, ponto e vírgula e "\" dentro deles) até o ";": nome do usuário no programa, nome
// no sistema, computador, "dd.mm.aaaa hh:mm", pasta do perfil. Outra forma não diz nada.
AutorTrava autorDaTrava(std::string_view conteudo) {
    std::array<std::string, 4> campos;
    std::size_t atual = 0;
    for (std::size_t i = 0; i < conteudo.size(); ++i) {
        const char c = conteudo[i];
        if (c == ';' || c == '\n' || c == '\r') break;
        if (c == ',') {
            if (++atual == campos.size()) break;
            continue;
        }
        if (c == '\\' && i + 1 < conteudo.size()) {
            campos[atual] += conteudo[++i];
            continue;
        }
        campos[atual] += c;
    }
    if (atual < 2) return {};  // sem os campos de usuário e computador não é essa forma
    AutorTrava autor;
    autor.nome = campoLegivel(campos[0]);
    if (autor.nome.empty()) autor.nome = campoLegivel(campos[1]);
    autor.computador = campoLegivel(campos[2]);
    autor.momento = momentoDaTrava(campos[3]);
    return autor;
}

namespace {

std::optional<std::filesystem::path> arquivoDeTravaAoLado(const std::filesystem::path& caminho) {
    const std::filesystem::path nome = caminho.filename();
    std::filesystem::path libreoffice(".~lock.");
    libreoffice += nome;
    libreoffice += "#";
    std::filesystem::path office("~$");
    office += nome;
    for (const auto& trava : {caminho.parent_path() / libreoffice, caminho.parent_path() / office}) {
        // Uma ligação simbólica conta mesmo sem destino: o nome está tomado.
        if (tipoDoCaminho(trava, false) != TipoCaminho::Nenhum) return trava;
    }
    return std::nullopt;
}

// O começo do arquivo de trava: só de arquivo comum, sem esperar (um FIFO não prende).
std::string comecoDoArquivo(const std::filesystem::path& caminho, std::size_t limite) {
    std::error_code erro;
    const ArquivoLeitura arquivo(caminho, erro);
    if (erro) return {};
    std::string texto(limite, '\0');
    texto.resize(arquivo.lerEm(0, texto.data(), limite, erro));
    return texto;
}

}  // namespace

void procurarArquivoDeTrava(const std::filesystem::path& caminho, UsoArquivo& uso) {
    auto trava = arquivoDeTravaAoLado(caminho);
    if (!trava) return;
    uso.indicio = UsoArquivo::Indicio::ArquivoDeTrava;
    uso.autor = autorDaTrava(comecoDoArquivo(*trava, 1024));
    uso.arquivoTrava = std::move(*trava);
}

}  // namespace orbe::sistema
