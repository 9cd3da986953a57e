#!/usr/bin/env bash
# wine "$@" para os testes (ctest e a descoberta dos testes do gtest), com nova tentativa só
# quando o wine falhou fora do programa de teste (tentar_wine, em comum.sh). Saída e erros ficam
# guardados até o fim, para que uma tentativa desfeita não deixe nada pela metade em quem lê.
# Qualquer outro código sai como veio.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
saida=$(mktemp) erros=$(mktemp)
trap 'rm -f "$saida" "$erros"' EXIT
codigo=0
tentar_wine "$saida" "$erros" "" "$@" || codigo=$?
cat "$saida"
cat "$erros" >&2
exit "$codigo"
