#pragma once
// orbe-validar --conferir: os bytes de cada arquivo ainda dão o código que o nome traz?

#include <filesystem>
#include <ostream>
#include <vector>

namespace orbe {

// Uma linha por arquivo na saída; um arquivo que não pode ser lido vai para `erros`. Só lê os
// arquivos dados: nem a pasta do programa, nem as listas; não grava nada.
// 0: todos conferem; 1: algum não confere (ou não traz código no nome); 2: algum não pôde ser lido.
int conferirCodigos(const std::vector<std::filesystem::path>& arquivos, std::ostream& saida, std::ostream& erros);

}  // namespace orbe
