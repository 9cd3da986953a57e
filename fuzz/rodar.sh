#!/usr/bin/env bash
# Roda os alvos do libFuzzer em paralelo, cada um por SEGUNDOS, e resume cada corrida.
# Uso: fuzz/rodar.sh PASTA_BUILD SEGUNDOS ALVO...
# O corpus guardado (fuzz/corpus/<alvo>) só é lido; o que a corrida acha vai para
# PASTA_BUILD/fuzz-corpus/<alvo> e os achados para PASTA_BUILD/fuzz-achados/<alvo>.
# Modo fork com -ignore_crashes: um defeito já conhecido (fuzz/achados/) não para a
# corrida; todo achado fica gravado e conta no resumo.
# Para juntar ao corpus guardado: fuzz/minimizar.sh PASTA_BUILD ALVO...
set -u
build="$1"; segundos="$2"; shift 2
raiz="$(cd "$(dirname "$0")/.." && pwd)"
paralelos="${FUZZ_PARALELOS:-6}"

rodar_alvo() {
    local alvo="$1"
    local corpus="$build/fuzz-corpus/$alvo" achados="$build/fuzz-achados/$alvo"
    local extras=()
    [ -f "$raiz/fuzz/$alvo.dict" ] && extras+=("-dict=$raiz/fuzz/$alvo.dict")
    # Opções próprias de um alvo (uma por linha), como -max_len.
    [ -f "$raiz/fuzz/$alvo.opcoes" ] && mapfile -t -O "${#extras[@]}" extras <"$raiz/fuzz/$alvo.opcoes"
    mkdir -p "$corpus" "$achados"
    "$build/fuzz/fuzz_$alvo" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -handle_xfsz=0 \
        -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 "${extras[@]}" \
        -artifact_prefix="$achados/" "$corpus" "$raiz/fuzz/corpus/$alvo" \
        >"$build/fuzz-$alvo.log" 2>&1
}

ativos=0
for alvo in "$@"; do
    rodar_alvo "$alvo" &
    ativos=$((ativos + 1))
    if [ "$ativos" -ge "$paralelos" ]; then wait -n; ativos=$((ativos - 1)); fi
done
wait

falhou=0
printf '%-18s %12s %7s %7s %9s %9s %s\n' alvo execucoes cov ft entradas KB resultado
for alvo in "$@"; do
    log="$build/fuzz-$alvo.log"
    linha=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
    execs=$(grep -oP '^#\K[0-9]+' <<<"$linha")
    cov=$(grep -oP 'cov: \K[0-9]+' <<<"$linha")
    ft=$(grep -oP 'ft: \K[0-9]+' <<<"$linha")
    entradas=$(find "$build/fuzz-corpus/$alvo" -type f | wc -l)
    kb=$(du -sk "$build/fuzz-corpus/$alvo" | cut -f1)
    achados=$(find "$build/fuzz-achados/$alvo" -type f | wc -l)
    if [ "$achados" = 0 ]; then resultado=ok; else resultado="$achados achado(s) em $build/fuzz-achados/$alvo"; falhou=1; fi
    printf '%-18s %12s %7s %7s %9s %9s %s\n' "$alvo" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$entradas" "$kb" "$resultado"
done
exit $falhou
