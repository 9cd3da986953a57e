#pragma once
// Os nomes dos arquivos da pasta do programa, todos aqui: quem grava, lê, procura ou apaga um
// deles pede o nome a estas funções. Nomes feitos do código do aeroporto (windows-1252 no
// núcleo) vão ao disco em UTF-8.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/mes_referencia.h"

namespace orbe::nomes {

// vrt.dll: a primeira linha é o código do aeroporto; é de cada instalação, não vem no pacote.
std::filesystem::path arquivoAeroporto(const std::filesystem::path& pastaPrograma);

// As listas de referência, que o pacote traz.
enum class Lista { empresas, unidades, paises, classificacao };
inline constexpr std::array<Lista, 4> kListas = {Lista::empresas, Lista::unidades, Lista::paises,
                                                 Lista::classificacao};
// "vrt1.dll" (empresas aéreas), "vrt2.dll" (unidades federativas), "vrt3.dll" (países),
// "vrt4.dll" (classificação dos aeroportos).
std::string_view nomeLista(Lista lista);
std::filesystem::path lista(const std::filesystem::path& pastaPrograma, Lista lista);

// O manifesto das listas que o pacote traz, com o MD5 de cada versão publicada de cada uma.
// Só o pacote Debian (em <prefixo>/share/orbe-validador) e o instalador do Windows (ao lado
// do executável) o põem: onde ele está, o programa está instalado.
inline constexpr std::string_view kManifestoListas = "listas-do-pacote.txt";
std::filesystem::path manifestoListas(const std::filesystem::path& pastaDoPacote);
// Na pasta do usuário: os MD5 das listas do pacote da última conferência (a nova versão só
// é conferida uma vez).
std::filesystem::path listasConferidas(const std::filesystem::path& pastaPrograma);

// Junta à pasta um nome feito do código do aeroporto (windows-1252). Lança orbe::Erro
// nomeando o código quando o nome não é um nome simples dentro da pasta (separador de
// caminho, "." ou "..", vazio, caractere de controle): nada se grava fora da pasta.
std::filesystem::path arquivoNaPasta(const std::filesystem::path& pastaPrograma, std::string_view nomeArquivo,
                                     std::string_view codigoAeroporto);

// O arquivo de críticas: código + "aaaamm" + ".vrt" (SBXX202002.vrt). Lança orbe::Erro
// (mês inválido, código impróprio).
std::filesystem::path arquivoCriticas(const std::filesystem::path& pastaPrograma, std::string_view codigoAeroporto,
                                      const MesReferencia& mes);

// O relatório: código + "hvl" + mês sem a barra + ".html" (SBXXhvl022020.html). Lança
// orbe::Erro para código impróprio.
std::filesystem::path relatorio(const std::filesystem::path& pastaPrograma, std::string_view codigoAeroporto,
                                const MesReferencia& mes);

// O que a janela lembra de uma vez para a outra (a pasta da última planilha, o último mês):
// "orbe-janela.ini".
inline constexpr std::string_view kPreferenciasJanela = "orbe-janela.ini";
std::filesystem::path preferenciasJanela(const std::filesystem::path& pastaPrograma);

// O logotipo que o relatório mostra, "orbe.jpg".
inline constexpr std::string_view kLogotipo = "orbe.jpg";
std::filesystem::path logotipo(const std::filesystem::path& pastaPrograma);

// A cópia CSV da primeira planilha: código, "_", ano, "_ ", mês, "_RESULTADOVRT.csv"
// (SBXX_2020_ 02_RESULTADOVRT.csv). O nome em windows-1252; o caminho lança orbe::Erro
// para código impróprio.
std::string nomeCopiaCsvPrimeiraPlanilha(std::string_view codigoAeroporto, const MesReferencia& mes);
std::filesystem::path copiaCsvPrimeiraPlanilha(const std::filesystem::path& pastaPrograma,
                                               std::string_view codigoAeroporto, const MesReferencia& mes);
// As cópias das outras planilhas: o nome dado (UTF-8, já limpo) + ".csv".
inline constexpr std::string_view kExtensaoCsv = ".csv";
std::filesystem::path copiaCsv(const std::filesystem::path& pastaPrograma, std::string_view nomeUtf8);

// A trava de uma execução, ao lado do arquivo de críticas: "." + nome dele + ".trava"
// (.SBXX202002.vrt.trava).
std::filesystem::path travaExecucao(const std::filesystem::path& arquivoCriticas);
bool ehTravaExecucao(std::string_view nomeUtf8);

// O temporário de uma gravação atômica: "." + nome do destino (cortado se longo) + "." +
// 16 algarismos hexadecimais do sorteio + ".orbe.tmp", na pasta do destino.
std::filesystem::path temporario(const std::filesystem::path& destino, std::uint64_t sorteio);
// O nome é de um temporário deste programa (também dos nomes das versões anteriores)?
bool ehTemporario(std::string_view nomeUtf8);

}  // namespace orbe::nomes
