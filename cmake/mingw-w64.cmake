# Compilação cruzada para Windows x64 com o mingw-w64 do Debian (variante -posix: std::thread).
# Prefixo das dependências: -DORBE_PREFIXO_WINDOWS=... ou a variável de ambiente ORBE_PREFIXO_WINDOWS
# (scripts/windows/construir-dependencias.sh imprime o caminho).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORBE_ALVO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORBE_ALVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBE_ALVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBE_ALVO_MINGW}-windres)
set(CMAKE_AR ${ORBE_ALVO_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORBE_ALVO_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ORBE_PREFIXO_WINDOWS AND DEFINED ENV{ORBE_PREFIXO_WINDOWS})
    set(ORBE_PREFIXO_WINDOWS "$ENV{ORBE_PREFIXO_WINDOWS}")
endif()
set(ORBE_PREFIXO_WINDOWS "${ORBE_PREFIXO_WINDOWS}" CACHE PATH "Prefixo das dependências construídas para mingw")
# Qt num prefixo à parte (construído só pelo make windows); entra na busca quando existe.
if(NOT ORBE_PREFIXO_QT_WINDOWS AND DEFINED ENV{ORBE_PREFIXO_QT_WINDOWS})
    set(ORBE_PREFIXO_QT_WINDOWS "$ENV{ORBE_PREFIXO_QT_WINDOWS}")
endif()
set(ORBE_PREFIXO_QT_WINDOWS "${ORBE_PREFIXO_QT_WINDOWS}" CACHE PATH "Prefixo do Qt construído para mingw")
# try_compile herda os prefixos.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBE_PREFIXO_WINDOWS ORBE_PREFIXO_QT_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBE_ALVO_MINGW})
foreach(prefixo IN ITEMS "${ORBE_PREFIXO_WINDOWS}" "${ORBE_PREFIXO_QT_WINDOWS}")
    if(prefixo)
        list(APPEND CMAKE_FIND_ROOT_PATH "${prefixo}")
        list(APPEND CMAKE_PREFIX_PATH "${prefixo}")
    endif()
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config só enxerga os .pc do alvo, nunca os do Linux.
set(ENV{PKG_CONFIG_LIBDIR} "")
foreach(prefixo IN ITEMS "${ORBE_PREFIXO_WINDOWS}" "${ORBE_PREFIXO_QT_WINDOWS}")
    if(prefixo)
        set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${prefixo}/lib/pkgconfig:${prefixo}/share/pkgconfig")
    endif()
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:/usr/${ORBE_ALVO_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# Ferramentas do Qt que rodam na compilação (moc, rcc, uic) vêm do Qt do Linux.
set(QT_HOST_PATH /usr CACHE PATH "Qt do sistema para as ferramentas de compilação")

# ctest (e a descoberta dos testes do gtest) roda os executáveis de teste pelo wine, com nova
# tentativa só quando o wine falhou fora do teste (scripts/windows/wine-resistente.sh).
get_filename_component(ORBE_WINE_RESISTENTE "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-resistente.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORBE_WINE_RESISTENTE}")
