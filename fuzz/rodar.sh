#!/usr/bin/env bash
# Roda os alvos do libFuzzer todos ao mesmo tempo, cada um por SEGUNDOS, e resume cada corrida.
# Uso: fuzz/rodar.sh PASTA_BUILD SEGUNDOS ALVO...
# O corpus guardado (fuzz/corpus/<alvo>) só é lido; o que a corrida acha vai para
# PASTA_BUILD/fuzz-corpus/<alvo> e os achados para PASTA_BUILD/fuzz-achados/<alvo>.
# Modo fork com -ignore_crashes: um defeito já conhecido (fuzz/achados/) não para a
# corrida; todo achado fica gravado e conta no resumo.
# Cada alvo fica preso aos seus núcleos (taskset), com um processo do libFuzzer por núcleo:
# processos demais nos mesmos núcleos só dividem o tempo e cada um roda mais devagar.
# FUZZ_NUCLEOS: os núcleos da corrida (padrão 0-9). Os leitores de pastas de trabalho, que
# têm meta de execuções, recebem núcleos próprios na proporção do custo de uma entrada; os
# outros alvos dividem o último núcleo. FUZZ_PESOS troca os pesos ("xls=3 ods=3 ...").
# Para juntar ao corpus guardado: fuzz/minimizar.sh PASTA_BUILD ALVO...
set -u
build="$1"; segundos="$2"; shift 2
raiz="$(cd "$(dirname "$0")/.." && pwd)"
# A libzip chama mktime a cada entrada do zip; sem TZ, a glibc relê /etc/localtime a cada
# chamada (um stat por entrada do zip, milhões numa corrida).
export TZ=UTC

# Núcleos em lista: "0-3,8" vira "0 1 2 3 8".
expandirNucleos() {
    local parte inicio fim
    for parte in ${1//,/ }; do
        inicio=${parte%-*}; fim=${parte#*-}
        seq "$inicio" "$fim"
    done
}
mapfile -t nucleos < <(expandirNucleos "${FUZZ_NUCLEOS:-0-9}")

# Pesos medidos (entradas por segundo num núcleo: xlsx ~7000, os outros ~1500-2300).
declare -A peso=([xlsx]=1 [xlsx_partes]=3 [xls]=3 [ods]=3)
for par in ${FUZZ_PESOS:-}; do peso[${par%=*}]=${par#*=}; done

leitores=(); outros=()
for alvo in "$@"; do
    if [ -n "${peso[$alvo]:-}" ]; then leitores+=("$alvo"); else outros+=("$alvo"); fi
done
# Um núcleo para os alvos sem meta, se houver; o resto, dividido entre os leitores pelos pesos.
livres=${#nucleos[@]}
[ "${#outros[@]}" -gt 0 ] && [ "${#leitores[@]}" -gt 0 ] && livres=$((livres - 1))
somaPesos=0
for alvo in "${leitores[@]}"; do somaPesos=$((somaPesos + peso[$alvo])); done
declare -A nucleosDoAlvo=()
proximo=0
for i in "${!leitores[@]}"; do
    alvo=${leitores[$i]}
    if [ "$i" -eq $((${#leitores[@]} - 1)) ]; then
        quantos=$((livres - proximo))
    else
        quantos=$(( (livres * peso[$alvo] + somaPesos / 2) / somaPesos ))
    fi
    [ "$quantos" -lt 1 ] && quantos=1
    lista=""
    for ((k = 0; k < quantos; k++)); do
        lista+="${lista:+,}${nucleos[$(( (proximo + k) % ${#nucleos[@]} ))]}"
    done
    nucleosDoAlvo[$alvo]=$lista
    proximo=$((proximo + quantos))
done
for alvo in "${outros[@]}"; do nucleosDoAlvo[$alvo]=${nucleos[$(( ${#nucleos[@]} - 1 ))]}; done

rodar_alvo() {
    local alvo="$1" lista="$2"
    local corpus="$build/fuzz-corpus/$alvo" achados="$build/fuzz-achados/$alvo"
    local processos
    processos=$(tr ',' '\n' <<<"$lista" | wc -l)
    local extras=()
    [ -f "$raiz/fuzz/$alvo.dict" ] && extras+=("-dict=$raiz/fuzz/$alvo.dict")
    # Opções próprias de um alvo (uma por linha), como -max_len.
    [ -f "$raiz/fuzz/$alvo.opcoes" ] && mapfile -t -O "${#extras[@]}" extras <"$raiz/fuzz/$alvo.opcoes"
    mkdir -p "$corpus" "$achados"
    taskset -c "$lista" "$build/fuzz/fuzz_$alvo" -fork="$processos" -ignore_crashes=1 -ignore_ooms=1 \
        -ignore_timeouts=1 -handle_xfsz=0 -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
        "${extras[@]}" -artifact_prefix="$achados/" "$corpus" "$raiz/fuzz/corpus/$alvo" \
        >"$build/fuzz-$alvo.log" 2>&1
}

for alvo in "$@"; do
    echo "$alvo: núcleos ${nucleosDoAlvo[$alvo]}"
    rodar_alvo "$alvo" "${nucleosDoAlvo[$alvo]}" &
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
