#include "rules/passos_comuns.h"

#include "rules/mensagens_regras.h"

namespace orbe::regras {

void trocarCaracteres(ShortString& texto) {
    constexpr char kAcentoAgudo = '\xB4';
    for (char& c : texto) {
        if (c == '\'' || c == '"') {
            c = kAcentoAgudo;
        } else if (c == '\\') {
            c = '/';
        }
    }
}

void maiusculasNoLugar(ShortString& texto) {
    for (char& c : texto) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void normalizar(ShortString& texto, const PerfilRegra& perfil) {
    if (perfil.trocaCaracteres) trocarCaracteres(texto);
    if (perfil.maiusculas) maiusculasNoLugar(texto);
}

ShortString entreApostrofos(std::string_view texto) {
    ShortString r("'");
    r += texto;
    r += '\'';
    return r;
}

TSubVoHVL resultadoPadrao(const ShortString& texto, const PerfilRegra& perfil) {
    TSubVoHVL registro;
    if (perfil.valor == FormaValor::SoNaAceitacao) return registro;
    registro.setMensagem(mensagensRegras().ok);
    registro.setSucesso(true);
    const ShortString dado = entreApostrofos(texto);
    registro.setValor(perfil.valor == FormaValor::Texto ? texto : dado);
    registro.setDado(dado);
    return registro;
}

TSubVoHVL iniciarRegra(ShortString& texto, const PerfilRegra& perfil) {
    normalizar(texto, perfil);
    return resultadoPadrao(texto, perfil);
}

std::string_view textoMostrado(std::string_view texto, const PerfilRegra& perfil) {
    if (texto.empty() && perfil.vazioPorExtenso) return mensagensRegras().vazio;
    return texto;
}

void recusar(TSubVoHVL& registro, std::string_view mostrado,
             std::initializer_list<std::string_view> partesFinais) {
    ShortString mensagem(mensagensRegras().abertura);
    mensagem += mostrado;
    for (std::string_view parte : partesFinais) mensagem += parte;
    registro.setMensagem(mensagem);
    registro.setSucesso(false);
}

void anularValor(TSubVoHVL& registro) { registro.setValor(mensagensRegras().nulo); }

}  // namespace orbe::regras
