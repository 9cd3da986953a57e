#pragma once
// O logotipo da janela (o mesmo JPEG), embutido no executável para o relatório.

#include <string>

namespace orbe {

std::string bytesLogotipo();

}  // namespace orbe
