#pragma once
// O que um arquivo de trava de suíte de escritório (".~lock.NOME#") conta de quem o criou:
// a mesma procura e o mesmo texto nos dois sistemas.

#include <filesystem>
#include <string_view>

#include "base/sistema.h"

namespace orbe::sistema {

// A primeira linha da trava do LibreOffice; outra forma não diz nada (campos vazios).
AutorTrava autorDaTrava(std::string_view conteudo);

// O arquivo de trava de suíte de escritório ao lado (".~lock.NOME#" ou "~$NOME"), se existe:
// marca `uso` como ArquivoDeTrava, com o caminho e o autor lido do começo dele.
void procurarArquivoDeTrava(const std::filesystem::path& caminho, UsoArquivo& uso);

}  // namespace orbe::sistema
