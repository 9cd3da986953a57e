#!/usr/bin/env bash
# make run: abre a janela sobre uma cópia de exemplo/; sem tela, valida a planilha de
# exemplo com orbe-validar e diz onde ficou o relatório.
set -euo pipefail
build="${1:-build/normal}"
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="$raiz/build/exemplo-pasta"

mkdir -p "$pasta"
# Copia as listas e a planilha de exemplo sem apagar críticas de execuções anteriores.
cp -f "$raiz"/exemplo/*.dll "$pasta"/
cp -f "$raiz"/exemplo/*.xlsx "$pasta"/ 2>/dev/null || true

janela="$raiz/$build/app/orbe-validacao"
cli="$raiz/$build/cli/orbe-validar"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$janela" ]; then
    echo "Abrindo a janela sobre $pasta"
    exec "$janela" --pasta "$pasta"
fi

if [ ! -x "$cli" ]; then
    echo "orbe-validar ainda não foi construído ($cli)." >&2
    exit 1
fi
planilha="$(ls "$pasta"/*.xlsx | head -n 1)"
echo "Sem tela: validando $planilha com orbe-validar"
set +e
"$cli" --pasta "$pasta" --mes 03/2020 --sobrescrever "$planilha"
status=$?
set -e
echo "(orbe-validar terminou com o código $status; 0 = sem críticas, 1 = com críticas)"
[ "$status" -le 1 ]
