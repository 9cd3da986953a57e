#!/usr/bin/env bash
# Junta ao corpus guardado o que as corridas acharam, minimizado (-merge=1): só entram as
# entradas que trazem arestas novas (-use_counters=0: contar passagens pela mesma aresta
# guardaria dez vezes mais entradas). Uso: fuzz/minimizar.sh PASTA_BUILD ALVO...
set -eu
# Como em rodar.sh: sem TZ, a glibc relê /etc/localtime a cada mktime da libzip.
export TZ=UTC
build="$1"; shift
raiz="$(cd "$(dirname "$0")/.." && pwd)"
# O corpus vai para o repositório: passando do orçamento, saem as maiores entradas achadas
# (sementes e achados ficam sempre). A cobertura que sobra aparece no fim.
orcamento=$(( ${FUZZ_ORCAMENTO_KB:-150} * 1024 ))

cobertura() {
    "$build/fuzz/fuzz_$1" -runs=0 "$2" 2>&1 | grep -oP 'INITED cov: \K[0-9]+' || echo "?"
}
for alvo in "$@"; do
    guardado="$raiz/fuzz/corpus/$alvo"
    novo="$build/fuzz-minimo/$alvo"
    rm -rf "$novo"; mkdir -p "$novo"
    # Sementes e entradas que já derrubaram um leitor ficam sempre, com o seu nome.
    find "$guardado" -maxdepth 1 -type f \( -name 'semente-*' -o -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' \) -exec cp {} "$novo/" \;
    "$build/fuzz/fuzz_$alvo" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$novo" "$guardado" \
        "$build/fuzz-corpus/$alvo" >"$build/fuzz-minimo-$alvo.log" 2>&1
    find "$guardado" -maxdepth 1 -type f ! -name 'semente-*' ! -name 'crash-*' ! -name 'leak-*' \
        ! -name 'timeout-*' ! -name 'oom-*' -delete
    coberturaMinima=$(cobertura "$alvo" "$novo")
    # Das achadas, entram as menores enquanto couberem no orçamento.
    usados=$(find "$novo" -maxdepth 1 -type f \( -name 'semente-*' -o -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' \) -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    while read -r tamanho arquivo; do
        [ $((usados + tamanho)) -gt "$orcamento" ] && break
        cp "$arquivo" "$guardado/"
        usados=$((usados + tamanho))
    done < <(find "$novo" -maxdepth 1 -type f ! -name 'semente-*' ! -name 'crash-*' ! -name 'leak-*' \
        ! -name 'timeout-*' ! -name 'oom-*' -printf '%s %p\n' | sort -n)
    echo "$alvo: $(ls "$guardado" | wc -l) entradas, $(cat "$guardado"/* | wc -c) bytes," \
        "cobertura $(cobertura "$alvo" "$guardado") de $coberturaMinima do corpus mínimo inteiro"
done
