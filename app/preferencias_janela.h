#pragma once
// O que a janela lembra de uma vez para a outra, num arquivo da pasta do programa: a pasta da
// última planilha escolhida (onde o diálogo Abrir começa) e o último mês digitado.

#include <QString>
#include <filesystem>

struct PreferenciasJanela {
    QString pastaPlanilha;  // com os separadores do Qt ("/")
    QString mes;            // o texto do mês, "mm/aaaa"

    // Sem o arquivo (a primeira vez), tudo vazio.
    static PreferenciasJanela ler(const std::filesystem::path& pastaPrograma);
    // Falso quando o arquivo não pôde ser gravado (pasta só de leitura): a janela segue, só não
    // lembra da próxima vez.
    bool gravar(const std::filesystem::path& pastaPrograma) const;
};
