#!/usr/bin/env bash
# A parte Windows do CI: o núcleo, os testes portáteis e orbe-validar.exe compilados com o
# mingw-w64 (sem a janela: o Qt não cabe no CI) e testados sob o wine, sem tela:
#   1. os testes portáteis pelo ctest, com o wine como emulador;
#   2. a comparação de ponta a ponta com o orbe-validar do Linux (comparar-wine.sh);
#   3. o instalador com o programa aberto (testar-instalador-aberto.sh), num pacote sem a janela.
# Uso: testar-wine.sh [PASTA_BUILD_LINUX]   (padrão build/normal, a do make test)
# JOBS núcleos (padrão 2); o prefixo do wine fica em build/windows-ci/wine. Sem -g: no CI a
# informação de depuração só custaria tempo de compilação.
set -euo pipefail
source "$(dirname "$0")/comum.sh"

linux="${1:-$RAIZ_PROJETO/build/normal}"
build="$RAIZ_PROJETO/build/windows-ci"
jobs="${JOBS:-2}"
inicio=$SECONDS
etapa() { avisar "$1 ($((SECONDS - inicio)) s)"; }

# perl com Encode normaliza as saídas na comparação; o ImageMagick faz o ícone dos programas e o
# xmllint lê de volta o manifesto deles.
instalar_pacotes perl wine wine64 zip unzip imagemagick libxml2-utils nsis
prefixo="$(bash "$RAIZ_PROJETO/scripts/windows/construir-dependencias.sh")"
etapa "dependências em $prefixo"
# O Qt do make windows desta máquina (se houver) também fica no cache.
bash "$RAIZ_PROJETO/scripts/windows/limpar-cache.sh" "$prefixo" $([ -e "$ORBE_CACHE/qt-atual" ] && echo "$ORBE_CACHE/qt-atual")

# Outro prefixo (o script das dependências mudou): o cache do CMake guarda os caminhos do
# anterior, e a compilação recomeça do zero (o prefixo do wine fica).
if [ -d "$build" ] && [ "$(cat "$build/.prefixo" 2>/dev/null)" != "$prefixo" ]; then
    find "$build" -mindepth 1 -maxdepth 1 -not -name wine -exec rm -rf {} +
fi
mkdir -p "$build"
cmake -G Ninja -Wno-dev -S "$RAIZ_PROJETO" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_MINGW" -DORBE_PREFIXO_WINDOWS="$prefixo" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DORBE_WERROR=ON -DORBE_JANELA=OFF -DORBE_BENCH=OFF >&2
echo "$prefixo" >"$build/.prefixo"
cmake --build "$build" -j "$jobs" >&2
etapa "núcleo, testes e orbe-validar.exe compilados"
cmake --build "$linux" -j "$jobs" --target orbe-validar orbe-gerar-pesquisa >&2

# As DLLs do mingw: libstdc++ e companhia pelo WINEPATH; a zlib ao lado de cada executável,
# porque a zlib1.dll do próprio wine (na pasta do sistema) viria antes da do WINEPATH.
runtime_gcc="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
runtime_mingw=/usr/x86_64-w64-mingw32/lib
while IFS= read -r pasta; do
    cp -u "$runtime_mingw/zlib1.dll" "$pasta/"
done < <(find "$build" -name '*.exe' -not -path "$build/wine/*" -printf '%h\n' | sort -u)

# Sem tela, prefixo próprio na árvore de construção, sem mensagens de depuração do wine.
unset DISPLAY WAYLAND_DISPLAY
WINE_PREFIXO="$build/wine"
preparar_wine
# A linha de comando do wine sai do locale: UTF-8, com a página ANSI do Brasil (1252), como
# numa estação de trabalho daqui; o programa tem de ler os nomes pelo UTF-16.
if locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then export LC_ALL=pt_BR.UTF-8; else export LC_ALL=C.UTF-8; fi
WINEPATH="$(caminho_wine "$runtime_gcc");$(caminho_wine "$runtime_mingw")"
export WINEPATH
wineserver -p 2>/dev/null || true  # persistente: cada .exe não sobe o seu
trap 'wineserver -k 2>/dev/null || true' EXIT
etapa "wine pronto ($(wine --version))"

# Num fuso que não é UTC (o wine segue o TZ do Linux): a hora local não se confunde com a universal.
TZ=America/Sao_Paulo ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 >&2
etapa "testes portáteis sob o wine"

bash "$RAIZ_PROJETO/scripts/windows/comparar-wine.sh" \
    "$linux/cli/orbe-validar" "$build/cli/orbe-validar.exe" "$linux/bench/orbe-gerar-pesquisa"
etapa "comparação de ponta a ponta"

# O instalador com o programa aberto, num pacote só com orbe-validar.exe e as listas (a janela
# precisaria do Qt): a marca da janela e um arquivo preso são os do programa de apoio.
mini="$build/instalador-ci"
rm -rf "$mini"
mkdir -p "$mini/conteudo"
cp "$build/cli/orbe-validar.exe" "$RAIZ_PROJETO"/exemplo/vrt{1,2,3,4}.dll "$mini/conteudo/"
bash "$RAIZ_PROJETO/scripts/windows/montar-instalador.sh" "$mini/conteudo" \
    "$build/tests/windows/recursos-orbe-validacao/orbe.ico" "$mini/instalador.exe"
bash "$RAIZ_PROJETO/scripts/windows/testar-instalador-aberto.sh" "$mini/instalador.exe" \
    "$build/tests/windows/orbe_teste_segurar_marca.exe"
etapa "instalador com o programa aberto"
