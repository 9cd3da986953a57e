#!/usr/bin/env bash
# Roda os alvos do libFuzzer em paralelo, cada um por SEGUNDOS, e resume cada corrida.
# Uso: fuzz/rodar.sh PASTA_BUILD SEGUNDOS ALVO...
# O corpus guardado (fuzz/corpus/<alvo>) só é lido; o que a corrida acha vai para
# PASTA_BUILD/fuzz-corpus/<alvo> e os achados para PASTA_BUILD/fuzz-achados/<alvo>.
# Para juntar ao corpus guardado: fuzz/minimizar.sh PASTA_BUILD ALVO...
set -u
build="$1"; segundos="$2"; shift 2
raiz="$(cd "$(dirname "$0")/.." && pwd)"
paralelos="${FUZZ_PARALELOS:-6}"
export LSAN_OPTIONS="suppressions=$raiz/fuzz/lsan_supresoes.txt"

rodar_alvo() {
    local alvo="$1"
    local corpus="$build/fuzz-corpus/$alvo" achados="$build/fuzz-achados/$alvo"
    mkdir -p "$corpus" "$achados"
    "$build/fuzz/fuzz_$alvo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$achados/" "$corpus" "$raiz/fuzz/corpus/$alvo" \
        >"$build/fuzz-$alvo.log" 2>&1
    echo $? >"$build/fuzz-$alvo.rc"
}

ativos=0
for alvo in "$@"; do
    rodar_alvo "$alvo" &
    ativos=$((ativos + 1))
    if [ "$ativos" -ge "$paralelos" ]; then wait -n; ativos=$((ativos - 1)); fi
done
wait

falhou=0
printf '%-20s %12s %8s %8s %10s %s\n' alvo execucoes cov ft corpus resultado
for alvo in "$@"; do
    log="$build/fuzz-$alvo.log"
    execs=$(grep -oP 'stat::number_of_executed_units:\s*\K[0-9]+' "$log" | tail -1)
    linha=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov:' | tail -1)
    cov=$(grep -oP 'cov: \K[0-9]+' <<<"$linha")
    ft=$(grep -oP 'ft: \K[0-9]+' <<<"$linha")
    corpus=$(grep -oP 'corp: \K[0-9]+/[0-9]+[a-zA-Z]*' <<<"$linha")
    rc=$(cat "$build/fuzz-$alvo.rc")
    if [ "$rc" = 0 ]; then resultado=ok; else resultado="ACHADO (veja $log)"; falhou=1; fi
    printf '%-20s %12s %8s %8s %10s %s\n' "$alvo" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$resultado"
done
exit $falhou
