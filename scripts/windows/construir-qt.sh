#!/usr/bin/env bash
# qtbase 6.4.2 do pacote-fonte do Debian para mingw-w64 (Core, Gui, Widgets, Test, plugin
# "windows", estilos, leitor de JPEG do logotipo), bibliotecas compartilhadas (DLLs).
# Prefixo em ${ORBE_CACHE:-~/.cache/orbe-windows}/qt-<resumo deste script e do toolchain>,
# construído de novo só quando um deles muda; o link "qt-atual" aponta para o último.
# A saída padrão é só o caminho do prefixo. Lento: ~7 min com 15 núcleos; JOBS_QT núcleos.
set -euo pipefail
source "$(dirname "$0")/comum.sh"

instalar_pacotes g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    cmake ninja-build dpkg-dev qt6-base-dev qt6-base-dev-tools

JOBS_QT="${JOBS_QT:-6}"
resumo="$(resumo_de "$0" "$(dirname "$0")/comum.sh" "$TOOLCHAIN_MINGW")"
prefixo="$ORBE_CACHE/qt-$resumo"
construcao="$ORBE_CACHE/construcao-qt-$resumo"

construir_qtbase() {
    local fonte
    fonte="$(fonte_debian qt6-base)"
    # As ferramentas de compilação (moc, rcc, uic) vêm do Qt do Debian, da mesma versão.
    cmake -G Ninja -Wno-dev -S "$fonte" -B "$construcao" \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_MINGW" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefixo" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DQT_BUILD_MANUAL_TESTS=OFF -DQT_GENERATE_SBOM=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_jpeg=ON -DFEATURE_png=ON \
        -DFEATURE_sql_sqlite=OFF -DFEATURE_fontconfig=OFF >&2
    cmake --build "$construcao" -j "$JOBS_QT" >&2
    cmake --install "$construcao" >&2
}

if [ ! -f "$prefixo/.completo" ]; then
    garantir_deb_src
    rm -rf "$prefixo" "$construcao"
    mkdir -p "$prefixo"
    avisar "Construindo o qtbase em $prefixo (demora; $JOBS_QT núcleos)"
    medir qtbase "$prefixo/tempos.txt" construir_qtbase
    rm -rf "$construcao"
    touch "$prefixo/.completo"
fi
ln -sfn "$(basename "$prefixo")" "$ORBE_CACHE/qt-atual"
echo "$prefixo"
