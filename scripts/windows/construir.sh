#!/usr/bin/env bash
# make windows: dependências (com o Qt), os dois programas para Windows x64 em build/windows e
# o pacote em build/windows/pacote (programas com as DLLs, .zip portátil e instalador NSIS).
# Uso: construir.sh [PASTA_BUILD]   (JOBS núcleos na compilação do projeto; JOBS_QT no Qt)
set -euo pipefail
source "$(dirname "$0")/comum.sh"

build="${1:-$RAIZ_PROJETO/build/windows}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-4}"

# O ícone dos programas sai do logotipo pelo ImageMagick; o manifesto é conferido pelo xmllint.
instalar_pacotes imagemagick libxml2-utils
mapfile -t prefixos < <(bash "$RAIZ_PROJETO/scripts/windows/construir-dependencias.sh" --qt)
prefixo="${prefixos[0]}"
qt="${prefixos[1]}"
avisar "Dependências: $prefixo"
avisar "Qt: $qt"
bash "$RAIZ_PROJETO/scripts/windows/limpar-cache.sh" "$prefixo" "$qt"

# Release para o usuário; avisos não param o pacote (o CI compila com -Werror).
cmake -G Ninja -Wno-dev -S "$RAIZ_PROJETO" -B "$build/compilacao" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_MINGW" \
    -DORBE_PREFIXO_WINDOWS="$prefixo" -DORBE_PREFIXO_QT_WINDOWS="$qt" \
    -DCMAKE_BUILD_TYPE=Release -DORBE_WERROR=OFF -DORBE_JANELA=ON -DORBE_BENCH=OFF >&2
cmake --build "$build/compilacao" -j "$jobs" --target orbe-validar orbe-validacao orbe_teste_segurar_marca >&2

bash "$RAIZ_PROJETO/scripts/windows/empacotar.sh" "$build/compilacao" "$qt" "$build/pacote"
# Os programas do pacote (já sem os símbolos) lidos de volta: recursos, subsistema, importações.
versao="$(sed -n 's/^project(orbe_validador VERSION \([0-9.]*\).*/\1/p' "$RAIZ_PROJETO/CMakeLists.txt")"
conferir="$RAIZ_PROJETO/tests/windows"
bash "$conferir/conferir-recursos.sh" "$build/pacote/orbe-validar.exe" orbe-validar.exe "$versao" console >/dev/null
bash "$conferir/conferir-recursos.sh" "$build/pacote/orbe-validacao.exe" orbe-validacao.exe "$versao" janela >/dev/null
bash "$conferir/conferir-importacoes.sh" "$build/pacote/orbe-validar.exe" >/dev/null
avisar "Recursos, subsistemas e importações dos programas do pacote conferidos"
bash "$RAIZ_PROJETO/scripts/windows/testar-instalador.sh" "$build/pacote" \
    "$build/compilacao/tests/windows/orbe_teste_segurar_marca.exe"
