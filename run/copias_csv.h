#pragma once
// As cópias CSV de uma planilha sem críticas, uma por planilha, na pasta do programa:
// a primeira com o nome do aeroporto e do mês, as outras com o nome da planilha.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mes_referencia.h"
#include "sheet/pasta_trabalho.h"

namespace orbe {

// O nome da planilha (cortado a 255 caracteres) sem > < : " / \ | ? * e %.
std::string limparNomePlanilha(std::string_view nome);
// O mesmo com o nome em UTF-8, como o arquivo o guarda: o que o windows-1252 não tem ("東京")
// fica no nome da cópia, em vez de virar "?" e sumir com a limpeza.
std::string limparNomePlanilhaUtf8(std::string_view nomeUtf8);

// Um nome que o Windows tomaria por dispositivo (CON, PRN, AUX, NUL, COM0–COM9, LPT0–LPT9 e
// COM¹²³/LPT¹²³, em qualquer caixa, antes do primeiro "." e sem os brancos do fim) ganha "_"
// logo depois do nome do dispositivo: "Aux" dá "Aux_", "con.txt" dá "con_.txt". Os outros
// ficam como estão. O mesmo em todo sistema, para as cópias terem os mesmos nomes.
std::string evitarNomeDeDispositivo(std::string nomeUtf8);

// Chave de comparação sem maiúsculas de um nome UTF-8, a mesma nos dois sistemas: as letras
// latinas, gregas e cirílicas que os sistemas de arquivos do Windows igualam.
std::string chaveSemCaixa(std::string_view nomeUtf8);

// O destino da cópia de cada planilha, na ordem das planilhas (vazio sem planilha). Nenhum
// destino repete outro: quando dois nomes dariam o mesmo arquivo, o da planilha seguinte
// ganha " (2)", " (3)"... antes de ".csv". Lança orbe::Erro quando um nome de planilha ou o
// código não serve para arquivo na pasta do programa.
std::vector<std::filesystem::path> destinosCopiasCsv(const planilha::PastaTrabalho& pasta,
                                                     const std::filesystem::path& pastaPrograma,
                                                     std::string_view codigoAeroporto,
                                                     const MesReferencia& mes);

// Grava a cópia de cada planilha no seu destino (de destinosCopiasCsv) e devolve o caminho
// da última (vazio sem planilha). A da primeira vem de `primeiraAntecipada(destino)`, quando
// ela a conclui (verdadeiro); senão a pasta a grava. Lança orbe::Erro quando uma cópia não
// pode ser gravada; as já feitas ficam.
std::filesystem::path salvarCopiasCsv(
    planilha::PastaTrabalho& pasta, const std::vector<std::filesystem::path>& destinos,
    const std::function<bool(const std::filesystem::path&)>& primeiraAntecipada = {});

}  // namespace orbe
