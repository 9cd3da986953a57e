// Gera exemplo/pesquisa_exemplo.xlsx: uma pesquisa classe V pequena de SBGR, março de 2020,
// com algumas falhas de propósito, para quem experimenta o programa pela primeira vez.
// Uso: orbe-gerar-exemplo DESTINO.xlsx

#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "rules/catalogos_itens.h"

namespace {

struct Entrevista {
    std::string dia, hora, local, pesquisador, passageiro, contato, genero, idade, escolaridade, tipoVoo, voo,
        empresa, embarques, destino, acesso, conexao;
    int falhaNota;  // 0 nenhuma; 1 nota 6 no item_14_1; 2 em conexão com item_8 preenchido
};

// Falhas: nota 6, sexo X, nota preenchida para passageiro em conexão, empresa desconhecida,
// destino por extenso, datas fora do mês.
const std::vector<Entrevista> kEntrevistas = {
    {"02/03/2020", "08:15", "Embarque doméstico", "Ana Luíza Prado", "João Pereira", "joao@exemplo.com.br", "M", "3", "4", "D", "1234", "GLO", "1", "SP", "2", "N", 0},
    {"02/03/2020", "08:40", "Embarque doméstico", "Ana Luíza Prado", "Maria das Dores", "(11) 98888-0000", "F", "5", "6", "D", "3350", "AZU", "2", "MG", "1", "N", 0},
    {"03/03/2020", "10:05", "Embarque internacional", "Bruno Sá", "Pedro Álvares", "", "M", "4", "5", "I", "8084", "TAP", "1", "PRT", "3", "N", 0},
    {"03/03/2020", "10:30", "Embarque internacional", "Bruno Sá", "Lucía Fernández", "lucia@ejemplo.ar", "F", "2", "5", "I", "1250", "ARG", "1", "ARG", "4", "N", 1},
    {"05/03/2020", "14:20", "Portão 12", "Carla D'Ávila", "Rafael Gomes", "", "X", "3", "3", "D", "4620", "TAM", "1", "RJ", "2", "N", 0},
    {"06/03/2020", "16:45", "Portão 12", "Carla D'Ávila", "Sofia Tanaka", "sofia@exemplo.com", "F", "6", "4", "D", "2020", "GLO", "0", "BA", "5", "S", 2},
    {"09/03/2020", "07:10", "Sala de embarque", "Ana Luíza Prado", "Carlos Nunes", "", "M", "7", "2", "D", "1001", "XYZ", "1", "RS", "2", "N", 0},
    {"12/03/2020", "19:55", "Sala de embarque", "Bruno Sá", "Helena Costa", "helena@exemplo.com", "F", "1", "1", "D", "505", "AZU", "1", "Pernambuco", "7", "N", 0},
    {"18/03/2020", "11:11", "Embarque doméstico", "Carla D'Ávila", "Tiago Lima", "", "M", "3", "5", "D", "777", "PTB", "3", "SC", "1", "N", 0},
    {"01/04/2020", "12:00", "Embarque doméstico", "Ana Luíza Prado", "Beatriz Rocha", "", "F", "4", "4", "D", "9000", "GLO", "1", "DF", "2", "N", 0},
    {"25/03/2020", "21:30", "Embarque internacional", "Bruno Sá", "Noah Smith", "noah@example.com", "M", "5", "6", "I", "990", "AAL", "1", "USA", "3", "S", 0},
    {"31/03/2020", "23:59", "Embarque doméstico", "Carla D'Ávila", "Luana Ferreira", "", "F", "2", "3", "D", "3000", "TAM", "2", "AM", "6", "N", 0},
};

// Itens de conexão da classe V (posições 1, 2, 3, 15, 20, 21, 22, 23, 26, 27).
bool itemDeConexao(int p) {
    constexpr std::array<int, 10> itens = {1, 2, 3, 15, 20, 21, 22, 23, 26, 27};
    for (int i : itens)
        if (i == p) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s DESTINO.xlsx\n", argv[0]);
        return 64;
    }
    lxw_workbook* pasta = workbook_new(argv[1]);
    if (!pasta) {
        std::fprintf(stderr, "não foi possível criar %s\n", argv[1]);
        return 1;
    }
    lxw_worksheet* folha = workbook_add_worksheet(pasta, "Pesquisa");
    for (int p = 1; p <= 49; ++p)
        worksheet_write_string(folha, 0, static_cast<lxw_col_t>(p - 1),
                               orbe::itensNota(5, static_cast<std::uint8_t>(p)).str().c_str(), nullptr);
    lxw_row_t linha = 1;
    for (const Entrevista& e : kEntrevistas) {
        for (int p = 1; p <= 31; ++p) {
            auto c = static_cast<lxw_col_t>(p - 1);
            // Em conexão os itens de conexão ficam vazios (menos na entrevista com a falha).
            if (e.conexao == "S" && itemDeConexao(p) && !(e.falhaNota == 2 && p == 1)) continue;
            int nota = p >= 29 ? static_cast<int>(p + linha) % 11 : 1 + static_cast<int>(p + linha) % 5;
            if (e.falhaNota == 1 && p == 7) nota = 6;
            worksheet_write_number(folha, linha, c, nota, nullptr);
        }
        const std::array<const std::string*, 18> fixos = {
            nullptr,     &e.dia,     &e.dia,     &e.hora,   &e.local,        &e.pesquisador,
            &e.passageiro, &e.contato, &e.genero, &e.idade, &e.escolaridade, &e.tipoVoo,
            &e.voo,      &e.empresa, &e.embarques, &e.destino, &e.acesso,   &e.conexao};
        for (int k = 0; k < 18; ++k) {
            auto c = static_cast<lxw_col_t>(31 + k);
            const char* texto = fixos[static_cast<std::size_t>(k)] ? fixos[static_cast<std::size_t>(k)]->c_str() : "SBGR";
            if (*texto) worksheet_write_string(folha, linha, c, texto, nullptr);
        }
        ++linha;
    }
    lxw_worksheet* notas = workbook_add_worksheet(pasta, "Notas");
    worksheet_write_string(notas, 0, 0, "Planilha de exemplo para o programa de validação.", nullptr);
    lxw_error erro = workbook_close(pasta);
    if (erro != LXW_NO_ERROR) {
        std::fprintf(stderr, "%s\n", lxw_strerror(erro));
        return 1;
    }
    return 0;
}
