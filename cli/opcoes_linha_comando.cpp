#include "cli/opcoes_linha_comando.h"

#include <algorithm>
#include <string>

#include "base/erro.h"
#include "base/sistema.h"

namespace orbe {

const char* textoUso() {
    return "Uso: orbe-validar [--pasta DIR] [--mes MM/AAAA] [--aeroporto CODIGO] [--sobrescrever] "
           "[--abrir]\n"
           "                    [--marcar SAIDA.xlsx] [--json] [--nucleos N] PLANILHA\n"
           "       orbe-validar --conferir ARQUIVO...\n"
           "\n"
           "Valida a planilha da pesquisa de satisfação como o botão Executar da janela.\n"
           "  --pasta DIR          pasta do programa (listas e arquivos gerados); sem ela, a do executável\n"
           "                       ou, se nela não se pode gravar, a pasta do usuário\n"
           "  --mes MM/AAAA        mês de referência, como no campo Mês e Ano (sete caracteres)\n"
           "  --aeroporto CODIGO   código ICAO gravado em vrt.dll quando o arquivo não existe\n"
           "  --sobrescrever       responde OK a \"Arquivo encontrado na base de dados. Deseja continuar?\"\n"
           "  --abrir              abre o relatório no navegador ao terminar\n"
           "  --marcar SAIDA.xlsx  grava também uma cópia da planilha com as células criticadas marcadas\n"
           "  --json               escreve na saída padrão um documento JSON no lugar das linhas\n"
           "  --nucleos N          quantos núcleos validam as linhas (de 1 a 256; sem ela, ORBE_NUCLEOS\n"
           "                       ou os processadores que ele pode usar); o que se grava é o mesmo com\n"
           "                       qualquer número\n"
           "  --help               mostra este texto\n"
           "\n"
           "Saída: 0 concluída sem críticas; 1 concluída com críticas; 2 parou antes do fim;\n"
           "64 linha de comando inválida.\n"
           "\n"
           "--conferir diz, de cada arquivo cujo nome traz um código de validação (ORBE-...), se os\n"
           "seus bytes ainda dão esse código. Não lê mais nada e não grava nada.\n"
           "Saída: 0 todos conferem; 1 algum não confere ou não traz código; 2 algum não pôde ser lido.\n";
}

namespace {

// O campo do mês tem sempre sete caracteres: dois do mês, a barra e quatro do ano.
void conferirMes(const std::string& mes) {
    if (mes.size() != 7 || mes[2] != '/')
        throw Erro("--mes deve ter sete caracteres, como 03/2020 (recebido: \"" + mes + "\").");
}

// A planilha marcada é sempre .xlsx: outra extensão enganaria o programa que a abrir.
void conferirMarcada(const std::string& caminho) {
    std::string extensao = sistema::utf8DoCaminho(sistema::caminhoDeUtf8(caminho).extension());
    for (char& c : extensao) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extensao != ".xlsx")
        throw Erro("--marcar grava uma pasta .xlsx; o nome deve terminar em .xlsx (recebido: \"" + caminho + "\").");
}

int lerNucleos(const std::string& texto) {
    std::size_t fim = 0;
    int n = 0;
    try {
        n = std::stoi(texto, &fim);
    } catch (const std::exception&) {
        fim = 0;
    }
    if (fim == 0 || fim != texto.size() || n < 1 || n > 256)
        throw Erro("--nucleos deve ser um número de 1 a 256 (recebido: \"" + texto + "\").");
    return n;
}

// --conferir não valida nada: as opções da validação não teriam o que fazer.
OpcoesLinhaComando lerConferencia(const std::vector<std::string>& argumentos) {
    OpcoesLinhaComando opcoes;
    opcoes.conferir = true;
    for (const std::string& a : argumentos) {
        if (a == "--conferir") continue;
        if (a == "--help" || a == "-h") {
            opcoes.ajuda = true;
        } else if (a.size() > 1 && a[0] == '-') {
            throw Erro("--conferir não se combina com " + a + ".");
        } else {
            opcoes.arquivosConferir.push_back(sistema::caminhoDeUtf8(a));
        }
    }
    if (!opcoes.ajuda && opcoes.arquivosConferir.empty()) throw Erro("Falta o arquivo a conferir.");
    return opcoes;
}

}  // namespace

OpcoesLinhaComando lerLinhaComando(const std::vector<std::string>& argumentos) {
    if (std::find(argumentos.begin(), argumentos.end(), "--conferir") != argumentos.end())
        return lerConferencia(argumentos);
    OpcoesLinhaComando opcoes;
    std::optional<std::string> planilha;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argumentos.size()) throw Erro("Falta o valor de " + a + ".");
            return argumentos[++i];
        };
        if (a == "--help" || a == "-h") {
            opcoes.ajuda = true;
        } else if (a == "--pasta") {
            opcoes.pasta = sistema::caminhoDeUtf8(valor());
        } else if (a == "--mes") {
            opcoes.mesUtf8 = valor();
            conferirMes(*opcoes.mesUtf8);
        } else if (a == "--aeroporto") {
            opcoes.aeroportoUtf8 = valor();
        } else if (a == "--sobrescrever") {
            opcoes.sobrescrever = true;
        } else if (a == "--abrir") {
            opcoes.abrir = true;
        } else if (a == "--marcar") {
            const std::string destino = valor();
            conferirMarcada(destino);
            opcoes.marcar = sistema::caminhoDeUtf8(destino);
        } else if (a == "--json") {
            opcoes.json = true;
        } else if (a == "--nucleos") {
            opcoes.nucleos = lerNucleos(valor());
        } else if (a.size() > 1 && a[0] == '-') {
            throw Erro("Opção desconhecida: " + a + ".");
        } else if (planilha) {
            throw Erro("Só uma planilha por vez (a mais: " + a + ").");
        } else {
            planilha = a;
        }
    }
    if (opcoes.ajuda) return opcoes;
    if (!planilha) throw Erro("Falta a planilha a validar.");
    opcoes.planilha = sistema::caminhoDeUtf8(*planilha);
    return opcoes;
}

bool pedeJson(const std::vector<std::string>& argumentos) {
    for (const std::string& a : argumentos)
        if (a == "--json") return true;
    return false;
}

}  // namespace orbe
