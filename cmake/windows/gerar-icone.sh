#!/usr/bin/env bash
# O ícone dos programas de Windows a partir do logotipo da janela: o JPEG centrado num quadrado
# branco, em cada tamanho que o Windows pede (barra de tarefas, Alt+Tab, Explorer em cada escala),
# juntos num .ico com as imagens em PNG (icone_png.pl).
# Uso: gerar-icone.sh LOGOTIPO.jpg SAIDA.ico
set -euo pipefail
logotipo="${1:?Uso: $0 LOGOTIPO.jpg SAIDA.ico}"
saida="${2:?falta a saída}"
tamanhos=(16 20 24 32 40 48 64 256)

conversor=""
for nome in magick convert-im6.q16 convert; do
    if command -v "$nome" >/dev/null; then conversor="$nome"; break; fi
done
[ -n "$conversor" ] || { echo "gerar-icone.sh: falta o ImageMagick (pacote imagemagick)." >&2; exit 1; }

temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
lado="$("$conversor" "$logotipo" -format '%[fx:max(w,h)]' info:)"
pngs=()
for t in "${tamanhos[@]}"; do
    "$conversor" "$logotipo" -background white -gravity center -extent "${lado}x${lado}" \
        -filter Lanczos -resize "${t}x${t}" -strip -quality 95 "PNG32:$temporaria/$t.png"
    pngs+=("$temporaria/$t.png")
done
perl "$(dirname "$0")/icone_png.pl" "$saida" "${pngs[@]}"
