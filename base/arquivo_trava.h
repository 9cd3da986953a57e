#pragma once
// O que um arquivo de trava de suíte de escritório (".~lock.NOME#") conta de quem o criou:
// o mesmo texto nos dois sistemas, só a leitura do arquivo é de cada um.

#include <string_view>

#include "base/sistema.h"

namespace orbe::sistema {

// A primeira linha da trava do LibreOffice; outra forma não diz nada (campos vazios).
AutorTrava autorDaTrava(std::string_view conteudo);

}  // namespace orbe::sistema
