#!/usr/bin/env bash
# wine "$@" para os testes (ctest e a descoberta dos testes do gtest), com nova tentativa (até
# três) só quando o wine falhou fora do programa de teste (falha_do_wine, em comum.sh). Saída e
# erros ficam guardados até o fim, para que uma tentativa desfeita não deixe nada pela metade em
# quem lê. Qualquer outro código sai como veio.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
saida=$(mktemp) erros=$(mktemp)
trap 'rm -f "$saida" "$erros"' EXIT
for tentativa in 1 2 3; do
    wine "$@" >"$saida" 2>"$erros"
    codigo=$?
    falha_do_wine "$codigo" "$saida" "$erros" && [ "$tentativa" -lt 3 ] || break
    avisar "o wine falhou fora do teste (código $codigo); tentativa $((tentativa + 1)): $*"
done
cat "$saida"
cat "$erros" >&2
if [ "$codigo" -ne 0 ] && [ ! -s "$saida" ] && [ ! -s "$erros" ]; then
    avisar "o wine saiu com o código $codigo sem nenhuma saída: $*"
fi
exit "$codigo"
