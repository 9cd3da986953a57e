#!/usr/bin/env bash
# Roda os alvos do libFuzzer todos ao mesmo tempo, cada um por SEGUNDOS, e resume cada corrida.
# Uso: fuzz/rodar.sh PASTA_BUILD SEGUNDOS ALVO...
# O corpus guardado (fuzz/corpus/<alvo>) só é lido; o que a corrida acha vai para
# PASTA_BUILD/fuzz-corpus/<alvo> e os achados para PASTA_BUILD/fuzz-achados/<alvo>.
#
# Cada alvo roda em processos do libFuzzer, um por núcleo (taskset), que dividem a pasta
# do corpus (cada um relê o que os outros acharam). Sem o modo fork: as tarefas curtas do
# fork, recomeçadas com uma parte do corpus, rendiam um quinto a menos de execuções.
# Um processo que acha um defeito grava o achado e recomeça com o tempo que resta: um
# defeito já conhecido (fuzz/achados/) não para a corrida, e todo achado conta no resumo.
#
# FUZZ_NUCLEOS: os núcleos da corrida (padrão 0-9). Os leitores de pastas de trabalho, que
# têm meta de execuções, ficam com núcleos próprios, na proporção dos pesos (FUZZ_PESOS,
# como "xlsx=2 ods=3"); os outros alvos dividem o último núcleo.
# Para juntar ao corpus guardado: fuzz/minimizar.sh PASTA_BUILD ALVO...
set -u
build="$1"; segundos="$2"; shift 2
raiz="$(cd "$(dirname "$0")/.." && pwd)"
# A libzip chama mktime a cada entrada do zip; sem TZ, a glibc relê /etc/localtime a cada
# chamada (um stat por entrada do zip, milhões numa corrida).
export TZ=UTC

# Núcleos em lista: "0-3,8" vira "0 1 2 3 8".
expandirNucleos() {
    local parte
    for parte in ${1//,/ }; do seq "${parte%-*}" "${parte#*-}"; done
}
mapfile -t nucleos < <(expandirNucleos "${FUZZ_NUCLEOS:-0-9}")

# Pesos pelo custo de uma entrada (medido: o .xlsx inteiro, quase sempre recusado cedo,
# custa um terço do .xls e do .ods; as partes do .xlsx, sempre um pacote válido, o dobro).
declare -A peso=([xlsx]=2 [xlsx_partes]=3 [xls]=2 [ods]=2)
for par in ${FUZZ_PESOS:-}; do peso[${par%=*}]=${par#*=}; done

leitores=(); outros=()
for alvo in "$@"; do
    if [ -n "${peso[$alvo]:-}" ]; then leitores+=("$alvo"); else outros+=("$alvo"); fi
done
livres=${#nucleos[@]}
[ "${#outros[@]}" -gt 0 ] && [ "${#leitores[@]}" -gt 0 ] && [ "$livres" -gt 1 ] && livres=$((livres - 1))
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
    for ((k = 0; k < quantos; k++)); do lista+=" ${nucleos[$(( (proximo + k) % ${#nucleos[@]} ))]}"; done
    nucleosDoAlvo[$alvo]=$lista
    proximo=$((proximo + quantos))
done
for alvo in "${outros[@]}"; do nucleosDoAlvo[$alvo]=" "${nucleos[$(( ${#nucleos[@]} - 1 ))]}; done

fim=$(( $(date +%s) + segundos ))

# Um processo do alvo num núcleo, recomeçado até o fim da corrida.
rodar_processo() {
    local alvo="$1" nucleo="$2" log="$3"
    local corpus="$build/fuzz-corpus/$alvo" achados="$build/fuzz-achados/$alvo"
    local extras=()
    [ -f "$raiz/fuzz/$alvo.dict" ] && extras+=("-dict=$raiz/fuzz/$alvo.dict")
    # Opções próprias de um alvo (uma por linha), como -max_len.
    [ -f "$raiz/fuzz/$alvo.opcoes" ] && mapfile -t -O "${#extras[@]}" extras <"$raiz/fuzz/$alvo.opcoes"
    : >"$log"
    while :; do
        local resta=$(( fim - $(date +%s) ))
        [ "$resta" -lt 5 ] && break
        taskset -c "$nucleo" "$build/fuzz/fuzz_$alvo" -max_total_time="$resta" -timeout=10 -rss_limit_mb=2048 \
            -handle_xfsz=0 -print_final_stats=1 "${extras[@]}" -artifact_prefix="$achados/" \
            "$corpus" "$raiz/fuzz/corpus/$alvo" >>"$log" 2>&1
        sleep 1  # um alvo que nem começa não vira laço apertado
    done
}

for alvo in "$@"; do
    mkdir -p "$build/fuzz-corpus/$alvo" "$build/fuzz-achados/$alvo"
    rm -f "$build/fuzz-$alvo".*.log
    echo "$alvo: núcleos${nucleosDoAlvo[$alvo]}"
    n=0
    for nucleo in ${nucleosDoAlvo[$alvo]}; do
        rodar_processo "$alvo" "$nucleo" "$build/fuzz-$alvo.$n.log" &
        n=$((n + 1))
    done
done
wait

# Execuções: a soma das contagens finais do libFuzzer de cada processo; cov e ft, as do
# processo que mais viu (todos leem o mesmo corpus).
falhou=0
printf '%-18s %9s %12s %7s %7s %9s %9s %s\n' alvo processos execucoes cov ft entradas KB resultado
for alvo in "$@"; do
    logs=("$build/fuzz-$alvo".*.log)
    execs=$(cat "${logs[@]}" | grep -oP '^stat::number_of_executed_units: \K[0-9]+' | awk '{s += $1} END {print s + 0}')
    cov=0; ft=0
    for log in "${logs[@]}"; do
        linha=$(grep -E '^#[0-9]+\s' "$log" | tail -1)
        c=$(grep -oP 'cov: \K[0-9]+' <<<"$linha"); f=$(grep -oP 'ft: \K[0-9]+' <<<"$linha")
        [ "${c:-0}" -gt "$cov" ] && cov=$c
        [ "${f:-0}" -gt "$ft" ] && ft=$f
    done
    entradas=$(find "$build/fuzz-corpus/$alvo" -type f | wc -l)
    kb=$(du -sk "$build/fuzz-corpus/$alvo" | cut -f1)
    achados=$(find "$build/fuzz-achados/$alvo" -type f | wc -l)
    if [ "$achados" = 0 ]; then resultado=ok; else resultado="$achados achado(s) em $build/fuzz-achados/$alvo"; falhou=1; fi
    printf '%-18s %9s %12s %7s %7s %9s %9s %s\n' "$alvo" "${#logs[@]}" "$execs" "$cov" "$ft" "$entradas" "$kb" "$resultado"
done
exit $falhou
