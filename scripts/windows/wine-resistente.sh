#!/usr/bin/env bash
# wine "$@", com nova tentativa só para uma falha do carregador do Linux ao fim do processo do
# wine ("Inconsistency detected by ld.so: dl-fini.c ...", código 127), que aparece às vezes em
# máquinas carregadas e não vem do programa testado. Saída e erros ficam guardados até o fim,
# para que uma tentativa desfeita não deixe nada pela metade em quem lê (o ctest, a descoberta
# dos testes do gtest). Qualquer outro código sai como veio.
set -uo pipefail
saida=$(mktemp) erros=$(mktemp)
trap 'rm -f "$saida" "$erros"' EXIT
for tentativa in 1 2 3; do
    wine "$@" >"$saida" 2>"$erros"
    codigo=$?
    if [ "$codigo" -eq 127 ] && grep -q 'Inconsistency detected by ld\.so' "$erros" && [ "$tentativa" -lt 3 ]; then
        echo "[windows] o carregador do Linux falhou na saída do wine; tentativa $((tentativa + 1)): $*" >&2
        continue
    fi
    break
done
cat "$saida"
cat "$erros" >&2
exit "$codigo"
