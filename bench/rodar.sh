#!/usr/bin/env bash
# make bench: roda cada benchmark da pasta de build (bench_*) e, por fim, a comparação com as
# ferramentas de fora (bench/comparar.sh). Os resultados em JSON ficam em PASTA_BUILD/bench/resultados.
# Uso: bench/rodar.sh PASTA_BUILD
#   ORBE_BENCH_FILTRO   filtro do Google Benchmark para todos (ex.: 'linhas:1000/|linhas:100000/')
#   ORBE_BENCH_SO       só estes executáveis, separados por espaço (ex.: "bench_execucao")
#   ORBE_COMPARAR=0     pula a comparação com as ferramentas de fora
set -euo pipefail

BUILD=$(cd "${1:?Uso: $0 PASTA_BUILD}" && pwd)
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
RESULTADOS="$BUILD/bench/resultados"
mkdir -p "$RESULTADOS"

echo "Máquina: $(nproc) núcleos; $(lscpu | sed -n 's/^Model name: *//p'); $(free -h | awk '/^Mem:/{print $2}') de memória."

programas=()
if [[ -n "${ORBE_BENCH_SO:-}" ]]; then
    for p in $ORBE_BENCH_SO; do programas+=("$BUILD/bench/$p"); done
else
    while IFS= read -r p; do programas+=("$p"); done < <(find "$BUILD/bench" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
fi
((${#programas[@]})) || { echo "Nenhum benchmark em $BUILD/bench (construa com -DORBE_BENCH=ON)." >&2; exit 1; }

falhou=0
for programa in "${programas[@]}"; do
    nome=$(basename "$programa")
    echo "== $nome"
    argumentos=(--benchmark_out="$RESULTADOS/$nome.json" --benchmark_out_format=json --benchmark_counters_tabular=true)
    [[ -n "${ORBE_BENCH_FILTRO:-}" ]] && argumentos+=(--benchmark_filter="$ORBE_BENCH_FILTRO")
    "$programa" "${argumentos[@]}" || { echo "$nome falhou" >&2; falhou=1; }
done

if [[ "${ORBE_COMPARAR:-1}" != 0 ]]; then
    echo "== comparação com as ferramentas de fora"
    bash "$RAIZ/bench/comparar.sh" "$BUILD" | tee "$RESULTADOS/comparar.txt" || falhou=1
fi
exit $falhou
