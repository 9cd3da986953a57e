# Confere que o código portátil (base/ sheet/ rules/ results/ run/ app/ cli/) não chama o sistema
# de arquivos por conta própria: tudo passa pela camada do sistema (base/sistema.h), a única que
# conhece o prefixo \\?\ dos caminhos longos do Windows. Proibidos fora de base/sistema.cpp e
# base/sistema_windows.cpp: as funções de std::filesystem que tocam o disco, fluxos e fopen,
# abrir a libzip pelo nome, as chamadas POSIX e Win32 de arquivos, e path::string() (que no
# Windows converte para a página ANSI e perde "Łódź"); também a libxlsxwriter, que abre pelo nome.
# Uso: cmake -DRAIZ=<pasta do projeto> -P conferir_sistema_arquivos.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT RAIZ)
    message(FATAL_ERROR "RAIZ não definida")
endif()

set(pastas base sheet rules results run app cli)
# As chamadas de cada sistema: é delas o que aqui se proíbe.
set(camada_do_sistema base/sistema.cpp base/sistema_windows.cpp)

set(funcoes_disco
    "exists|is_directory|is_regular_file|is_symlink|is_other|is_fifo|is_socket|is_block_file"
    "|is_character_file|is_empty|file_size|hard_link_count|last_write_time|status|symlink_status"
    "|directory_iterator|recursive_directory_iterator|create_directory|create_directories"
    "|create_hard_link|create_symlink|create_directory_symlink|copy|copy_file|copy_symlink|remove"
    "|remove_all|rename|resize_file|permissions|space|equivalent|canonical|weakly_canonical"
    "|absolute|relative|proximate|read_symlink|current_path|temp_directory_path")
string(JOIN "" funcoes_disco ${funcoes_disco})
set(proibidos
    "(filesystem|fs)::(${funcoes_disco})([^A-Za-z0-9_]|$)"
    "using[ \t]+namespace[ \t]+std::filesystem"
    "(^|[^A-Za-z0-9_])(fopen|_wfopen|freopen|fdopen|opendir|_wopen|_wstat|_stat64)[ \t]*\\("
    "std::(i|o)?fstream"
    "(^|[^A-Za-z0-9_])zip_open[ \t]*\\("
    "zip_source_(file|win32)"
    "::(open|stat|lstat|fstat|unlink|rename|mkdir|rmdir|access|faccessat|realpath)[ \t]*\\("
    "(^|[^A-Za-z0-9_])(CreateFileW?|GetFileAttributes(Ex)?W?|DeleteFileW?|MoveFileExW?|FindFirstFileW?|CreateDirectoryW?)[ \t]*\\("
    "(^|[^A-Za-z0-9_])workbook_new(_opt)?[ \t]*\\("
    "\\.(generic_)?string[ \t]*\\([ \t]*\\)")

set(violacoes "")
set(conferidos 0)
foreach(pasta IN LISTS pastas)
    file(GLOB_RECURSE fontes LIST_DIRECTORIES false
         "${RAIZ}/${pasta}/*.h" "${RAIZ}/${pasta}/*.cpp" "${RAIZ}/${pasta}/*.in")
    foreach(fonte IN LISTS fontes)
        file(RELATIVE_PATH relativo "${RAIZ}" "${fonte}")
        if(relativo IN_LIST camada_do_sistema)
            continue()
        endif()
        math(EXPR conferidos "${conferidos} + 1")
        # Linha a linha, com ";" e colchetes trocados: para o CMake eles separam ou agrupam listas.
        file(READ "${fonte}" conteudo)
        string(REPLACE ";" "<pv>" conteudo "${conteudo}")
        string(REPLACE "[" "<ac>" conteudo "${conteudo}")
        string(REPLACE "]" "<fc>" conteudo "${conteudo}")
        string(REPLACE "\n" ";" linhas "${conteudo}")
        set(numero 0)
        foreach(linha IN LISTS linhas)
            math(EXPR numero "${numero} + 1")
            # O que vem depois de // é comentário (um "//" dentro de um texto só esconde o resto).
            string(REGEX REPLACE "//.*$" "" codigo "${linha}")
            foreach(regra IN LISTS proibidos)
                if(codigo MATCHES "${regra}")
                    string(STRIP "${linha}" texto)
                    string(REPLACE "<pv>" ";" texto "${texto}")
                    string(REPLACE "<ac>" "[" texto "${texto}")
                    string(REPLACE "<fc>" "]" texto "${texto}")
                    string(APPEND violacoes "  ${relativo}:${numero}: ${texto}\n")
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(conferidos EQUAL 0)
    message(FATAL_ERROR "nenhuma fonte encontrada em ${RAIZ}")
endif()
if(violacoes)
    message(FATAL_ERROR "Chamadas ao sistema de arquivos fora da camada do sistema (use base/sistema.h):\n${violacoes}")
endif()
message(STATUS "${conferidos} fontes conferidas: nenhuma chama o sistema de arquivos fora da camada do sistema")
