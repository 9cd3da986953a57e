#!/usr/bin/env bash
# O pacote para Windows: os dois programas com as DLLs de que precisam (achadas pelas tabelas de
# importação, não por uma lista fixa), os plugins do Qt, a tradução do Qt, as listas de
# referência, um .zip portátil e o instalador por usuário (NSIS).
# Uso: empacotar.sh PASTA_COMPILACAO PREFIXO_QT DESTINO
set -euo pipefail
source "$(dirname "$0")/comum.sh"

compilacao="${1:?Uso: $0 PASTA_COMPILACAO PREFIXO_QT DESTINO}"
qt="${2:?falta o prefixo do Qt}"
destino="${3:?falta o destino}"
versao="$(sed -n 's/^project(orbe_validador VERSION \([0-9.]*\).*/\1/p' "$RAIZ_PROJETO/CMakeLists.txt")"
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip

# Onde procurar as DLLs que não são do Windows: Qt, runtime do GCC, mingw (winpthread, zlib).
pastas_dll=("$qt/bin"
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)

rm -rf "$destino"
mkdir -p "$destino"/{platforms,styles,imageformats,translations}
cp "$compilacao/cli/orbe-validar.exe" "$compilacao/app/orbe-validacao.exe" "$destino/"
cp "$qt/plugins/platforms/qwindows.dll" "$destino/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$destino/styles/"
# O logotipo da janela é JPEG.
cp "$qt/plugins/imageformats/qjpeg.dll" "$destino/imageformats/"
cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$destino/translations/"
cp "$RAIZ_PROJETO"/exemplo/vrt{1,2,3,4}.dll "$destino/"

achar_dll() {
    local nome="$1" pasta achada
    for pasta in "${pastas_dll[@]}"; do
        [ -d "$pasta" ] || continue
        achada="$(find "$pasta" -maxdepth 1 -iname "$nome" -print -quit)"
        [ -n "$achada" ] && { echo "$achada"; return 0; }
    done
    return 1
}

# Fecho das importações: cada DLL copiada também tem as suas lidas.
declare -A vistas=() do_sistema=()
pendentes=("$destino"/*.exe "$destino"/platforms/*.dll "$destino"/styles/*.dll "$destino"/imageformats/*.dll)
while [ ${#pendentes[@]} -gt 0 ]; do
    binario="${pendentes[0]}"
    pendentes=("${pendentes[@]:1}")
    while read -r nome; do
        chave="${nome,,}"
        [ -n "${vistas[$chave]:-}" ] && continue
        vistas[$chave]=1
        if origem="$(achar_dll "$nome")"; then
            cp "$origem" "$destino/"
            pendentes+=("$destino/$(basename "$origem")")
        else
            do_sistema[$chave]=1
        fi
    done < <(LC_ALL=C "$objdump" -p "$binario" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
avisar "DLLs do Windows (não vão no pacote): ${!do_sistema[*]}"

find "$destino" -iname '*.exe' -o -iname '*.dll' | grep -v '/vrt[0-9]*\.dll$' |
    while read -r binario; do "$strip" --strip-unneeded "$binario"; done

# .zip portátil: uma pasta só, que roda de onde for desempacotada.
nome_pacote="orbe-validador-$versao-windows-x64"
temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
cp -a "$destino" "$temporaria/$nome_pacote"
(cd "$temporaria" && zip -qr -9 "$destino/$nome_pacote.zip" "$nome_pacote")

# O instalador, arquivo a arquivo do que vai no .zip.
bash "$RAIZ_PROJETO/scripts/windows/montar-instalador.sh" "$temporaria/$nome_pacote" \
    "$compilacao/app/recursos-orbe-validacao/orbe.ico" "$destino/orbe-validador-$versao-instalador-x64.exe"
avisar "Pacote em $destino"
ls -la "$destino" >&2
