#!/usr/bin/env bash
# Dependências do projeto para Windows x64 (mingw-w64), dos pacotes-fonte do Debian, estáticas.
# Uso: construir-dependencias.sh [--qt] [--openssl]
#   sem opções: expat, libzip, libxlsxwriter, isa-l e googletest (o que o CI precisa);
#   --qt: também o qtbase (scripts/windows/construir-qt.sh, prefixo à parte, ~7 min com -j15);
#   --openssl: também a libcrypto estática (só se o MD5 não vier do bcrypt do Windows); o projeto
#              que a usa passa -DOPENSSL_USE_STATIC_LIBS=ON ao CMake (o FindOpenSSL põe ws2_32 e crypt32).
# Prefixo em ${ORBE_CACHE:-~/.cache/orbe-windows}/prefixo-<resumo deste script e do toolchain>,
# construído de novo só quando um deles muda; o link "atual" aponta para o último.
# A saída padrão é só o caminho do prefixo (com --qt, uma segunda linha com o do Qt).
set -euo pipefail
source "$(dirname "$0")/comum.sh"

com_qt=0 com_openssl=0
for opcao in "$@"; do
    case "$opcao" in
        --qt) com_qt=1 ;;
        --openssl) com_openssl=1 ;;
        *) avisar "Opção desconhecida: $opcao"; exit 2 ;;
    esac
done

instalar_pacotes g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev wine wine64 yasm nsis cmake ninja-build pkg-config dpkg-dev patch \
    autoconf automake libtool make zip

REMENDO_XLSXWRITER="$(cd "$(dirname "$0")" && pwd)/libxlsxwriter-caminhos-utf8.patch"
resumo="$(resumo_de "$0" "$(dirname "$0")/comum.sh" "$TOOLCHAIN_MINGW" "$REMENDO_XLSXWRITER")"
[ "$com_openssl" -eq 1 ] && resumo="$resumo-ssl"
prefixo="$ORBE_CACHE/prefixo-$resumo"
construcao="$ORBE_CACHE/construcao-$resumo"
registro="$prefixo/tempos.txt"

# Os .pc das bibliotecas estáticas trazem as dependências privadas em Libs: quem usa só
# pkg_check_modules (sem --static) liga sem saber que a biblioteca é estática.
juntar_libs_privadas() {
    local pc
    for pc in "$prefixo"/lib/pkgconfig/*.pc; do
        local privadas
        privadas="$(sed -n 's/^Libs.private:[[:space:]]*//p' "$pc")"
        [ -n "$privadas" ] || continue
        sed -i -e "s|^\(Libs:.*\)$|\1 $privadas|" -e '/^Libs.private:/d' "$pc"
    done
}

construir_expat() {
    local fonte
    fonte="$(fonte_debian expat)"
    # configure, não CMake: os patches de segurança do Debian contam com o expat_config.h dele.
    rm -rf "$construcao/expat"
    cp -a "$fonte/expat" "$construcao/expat"
    (
        cd "$construcao/expat"
        ./buildconf.sh >&2
        ./configure --host=x86_64-w64-mingw32 --prefix="$prefixo" \
            --enable-static --disable-shared --without-docbook --without-examples --without-tests \
            --without-xmlwf CC=x86_64-w64-mingw32-gcc-posix CPPFLAGS=-DXML_STATIC >&2
        make -j "$JOBS_DEPENDENCIAS" >&2
        make install >&2
    )
    # Só há a expat estática neste prefixo: o cabeçalho não deve pedir dllimport.
    local cabecalho="$prefixo/include/expat_external.h"
    grep -q 'ORBE: expat estática' "$cabecalho" ||
        sed -i '0,/^#  define Expat_External_INCLUDED/s//&\n\/* ORBE: expat estática *\/\n#  ifndef XML_STATIC\n#    define XML_STATIC\n#  endif/' "$cabecalho"
}

# A libzip do Debian lê partes em bzip2; a do Windows tem de ler as mesmas pastas de trabalho
# (um .xlsx com parte bzip2 dá a mesma resposta nos dois sistemas).
construir_bzip2() {
    local fonte
    fonte="$(fonte_debian bzip2)"
    rm -rf "$construcao/bzip2"
    cp -a "$fonte" "$construcao/bzip2"
    (
        cd "$construcao/bzip2"
        local c
        for c in blocksort huffman crctable randtable compress decompress bzlib; do
            x86_64-w64-mingw32-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$c.c" -o "$c.o" >&2
        done
        x86_64-w64-mingw32-ar rcs libbz2.a blocksort.o huffman.o crctable.o randtable.o compress.o decompress.o bzlib.o
        install -D -m 644 bzlib.h "$prefixo/include/bzlib.h"
        install -D -m 644 libbz2.a "$prefixo/lib/libbz2.a"
    )
}

construir_libzip() {
    local fonte
    fonte="$(fonte_debian libzip)"
    cmake_mingw "$fonte" "$construcao/libzip" "$prefixo" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF -DENABLE_BZIP2=ON -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DBZIP2_INCLUDE_DIR="$prefixo/include" -DBZIP2_LIBRARY_RELEASE="$prefixo/lib/libbz2.a" \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON
}

construir_xlsxwriter() {
    local fonte
    fonte="$(fonte_debian libxlsxwriter)"
    # Numa cópia: a árvore em cache fica como o Debian a deu.
    rm -rf "$construcao/xlsxwriter-fonte"
    cp -a "$fonte" "$construcao/xlsxwriter-fonte"
    patch -d "$construcao/xlsxwriter-fonte" -p1 --quiet < "$REMENDO_XLSXWRITER" >&2
    fonte="$construcao/xlsxwriter-fonte"
    cmake_mingw "$fonte" "$construcao/xlsxwriter" "$prefixo" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF \
        -DUSE_STANDARD_TMPFILE=OFF
}

construir_isal() {
    local fonte
    fonte="$(fonte_debian libisal)"
    rm -rf "$construcao/isa-l"
    cp -a "$fonte" "$construcao/isa-l"
    (
        cd "$construcao/isa-l"
        ./autogen.sh >&2
        ./configure --host=x86_64-w64-mingw32 --prefix="$prefixo" --enable-static --disable-shared \
            CC=x86_64-w64-mingw32-gcc-posix >&2
        make -j "$JOBS_DEPENDENCIAS" >&2
        make install >&2
    )
}

construir_googletest() {
    local fonte
    fonte="$(fonte_debian googletest)"
    cmake_mingw "$fonte" "$construcao/googletest" "$prefixo" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# Só cabeçalhos (a saída --json do orbe-validar): instalados no prefixo com a configuração do CMake.
construir_nlohmann_json() {
    local fonte
    fonte="$(fonte_debian nlohmann-json3)"
    cmake_mingw "$fonte" "$construcao/nlohmann-json" "$prefixo" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

construir_openssl() {
    local fonte
    fonte="$(fonte_debian openssl)"
    rm -rf "$construcao/openssl"
    cp -a "$fonte" "$construcao/openssl"
    (
        cd "$construcao/openssl"
        ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefixo" \
            --libdir=lib no-tests no-shared >&2
        make -j "$JOBS_DEPENDENCIAS" build_libs >&2
        make install_dev >&2
    )
}

if [ ! -f "$prefixo/.completo" ]; then
    garantir_deb_src
    rm -rf "$prefixo" "$construcao"
    mkdir -p "$prefixo" "$construcao"
    avisar "Construindo as dependências em $prefixo"
    medir expat "$registro" construir_expat
    medir bzip2 "$registro" construir_bzip2
    medir libzip "$registro" construir_libzip
    medir libxlsxwriter "$registro" construir_xlsxwriter
    medir isa-l "$registro" construir_isal
    medir googletest "$registro" construir_googletest
    medir nlohmann-json "$registro" construir_nlohmann_json
    [ "$com_openssl" -eq 1 ] && medir openssl "$registro" construir_openssl
    juntar_libs_privadas
    rm -rf "$construcao"
    touch "$prefixo/.completo"
fi
ln -sfn "$(basename "$prefixo")" "$ORBE_CACHE/atual"
echo "$prefixo"

if [ "$com_qt" -eq 1 ]; then
    bash "$(dirname "$0")/construir-qt.sh"
fi
