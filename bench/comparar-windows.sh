#!/usr/bin/env bash
# orbe-validar.exe sob wine lado a lado com o orbe-validar do Linux, na mesma pesquisa classe V
# gerada (100 000 linhas, 1% das células recusadas, por omissão), rodadas alternadas (Linux, wine,
# Linux, wine...) para que a deriva da máquina pese nos dois. Tempo de relógio, CPU e pico de
# memória do /usr/bin/time; a mediana de cada lado e a razão wine/Linux. Mede também a partida
# do wine sozinha (orbe-validar.exe sem argumentos) para separar o custo de abrir o processo.
# Uso: bench/comparar-windows.sh PASTA_BUILD_LINUX PASTA_BUILD_WINDOWS [LINHAS] [FALHAS_POR_MIL] [RODADAS]
#   ORBE_VALIDAR_LINUX  outro orbe-validar do Linux (por exemplo o Release de build/deb/compilacao);
#                       o gerador vem sempre de PASTA_BUILD_LINUX/bench
#   ORBE_NUCLEO=N       os dois lados (e o wineserver) presos ao núcleo N (taskset)
set -euo pipefail
source "$(dirname "$0")/../scripts/windows/comum.sh"

LINUX=$(cd "${1:?Uso: $0 PASTA_BUILD_LINUX PASTA_BUILD_WINDOWS [LINHAS] [FALHAS_POR_MIL] [RODADAS]}" && pwd)
WINDOWS=$(cd "${2:?falta a pasta do build de Windows}" && pwd)
LINHAS=${3:-100000}
FALHAS=${4:-10}
RODADAS=${5:-5}
EXE="$WINDOWS/pacote/orbe-validar.exe"
VALIDAR="${ORBE_VALIDAR_LINUX:-$LINUX/cli/orbe-validar}"
[[ -x "$VALIDAR" && -x "$LINUX/bench/orbe-gerar-pesquisa" ]] ||
    { echo "Falta $VALIDAR ou $LINUX/bench/orbe-gerar-pesquisa (make build)." >&2; exit 1; }
[[ -f "$EXE" ]] || { echo "Falta $EXE (make windows)." >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "Falta /usr/bin/time (pacote time)." >&2; exit 1; }
preparar_wine

DADOS="$LINUX/bench/dados_execucao"
mkdir -p "$DADOS"
PESQUISA="$DADOS/pesquisa_v_${LINHAS}_falhas_${FALHAS}.xlsx"
if [[ ! -s "$PESQUISA" || ! -s "${PESQUISA%.xlsx}.falhas" ]]; then
    "$LINUX/bench/orbe-gerar-pesquisa" "$PESQUISA.gerando" "$LINHAS" "$FALHAS" > "${PESQUISA%.xlsx}.falhas"
    mv "$PESQUISA.gerando" "$PESQUISA"
fi
TRABALHO=$(mktemp -d /tmp/orbe-comparar-windows.XXXXXX)
PRESO=()
[[ -n "${ORBE_NUCLEO:-}" ]] && PRESO=(taskset -c "$ORBE_NUCLEO")
# O wineserver fica de pé entre as rodadas, como o sistema fica no Windows.
wineserver -k 2>/dev/null || true
"${PRESO[@]}" wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$TRABALHO"' EXIT
cp "$PESQUISA" "$TRABALHO/pesquisa.xlsx"
for lado in linux wine; do
    mkdir -p "$TRABALHO/$lado"
    cp "$RAIZ_PROJETO"/exemplo/vrt*.dll "$TRABALHO/$lado/"
done
PASTA_WINE=$(caminho_wine "$TRABALHO/wine")
ARQ_WINE=$(caminho_wine "$TRABALHO/pesquisa.xlsx")

# medir ARQUIVO COMANDO...: acrescenta "relógio cpu pico_KiB código" a ARQUIVO.
medir() {
    local destino=$1 codigo=0
    shift
    /usr/bin/time -o "$TRABALHO/tempo" -f "%e %U %S %M" "${PRESO[@]}" "$@" >"$TRABALHO/saida" 2>&1 || codigo=$?
    tail -n 1 "$TRABALHO/tempo" | awk -v c="$codigo" '{printf "%s %.3f %s %s\n", $1, $2 + $3, $4, c}' >> "$destino"
}
mediana() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# Uma rodada de aquecimento de cada lado (cache de disco, DLLs do wine), fora das figuras.
medir "$TRABALHO/aquecer" "$VALIDAR" --pasta "$TRABALHO/linux" --mes 03/2020 --sobrescrever "$TRABALHO/pesquisa.xlsx"
medir "$TRABALHO/aquecer" wine "$EXE" --pasta "$PASTA_WINE" --mes 03/2020 --sobrescrever "$ARQ_WINE"
for ((i = 0; i < RODADAS; i++)); do
    medir "$TRABALHO/linux.txt" "$VALIDAR" --pasta "$TRABALHO/linux" --mes 03/2020 --sobrescrever "$TRABALHO/pesquisa.xlsx"
    medir "$TRABALHO/wine.txt" wine "$EXE" --pasta "$PASTA_WINE" --mes 03/2020 --sobrescrever "$ARQ_WINE"
    medir "$TRABALHO/partida.txt" wine "$EXE"
done

# As duas execuções concluem com críticas (saída 1) e gravam o mesmo arquivo de críticas
# (a segunda linha é o momento do processamento).
for lado in linux wine; do
    if awk '$4 != 1 {exit 1}' "$TRABALHO/$lado.txt"; then :; else
        echo "orbe-validar ($lado) não terminou com críticas (saída 1): $(cut -d' ' -f4 "$TRABALHO/$lado.txt" | tr '\n' ' ')" >&2
        exit 1
    fi
done
criticas_linux=$(ls "$TRABALHO/linux"/*.vrt)
criticas_wine=$(ls "$TRABALHO/wine"/*.vrt)
if cmp -s <(tail -n +3 "$criticas_linux") <(tail -n +3 "$criticas_wine"); then iguais="iguais"; else iguais="DIFERENTES"; fi

echo "Máquina: $(nproc) núcleos; $(lscpu | sed -n 's/^Model name: *//p'); $(wine --version); $RODADAS rodadas alternadas${ORBE_NUCLEO:+, núcleo $ORBE_NUCLEO}; carga $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Linux: $VALIDAR; Windows: $EXE"
echo "Pesquisa: $LINHAS linhas, $FALHAS falhas por mil células ($(cat "${PESQUISA%.xlsx}.falhas" | head -n 1) células recusadas)."
printf '%-34s %10s %10s %12s\n' "" "relógio s" "CPU s" "pico MiB"
for lado in linux wine partida; do
    case $lado in
        linux) rotulo="orbe-validar (Linux)" ;;
        wine) rotulo="orbe-validar.exe (wine)" ;;
        partida) rotulo="só a partida do .exe (wine)" ;;
    esac
    printf '%-34s %10s %10s %12.1f\n' "$rotulo" \
        "$(cut -d' ' -f1 "$TRABALHO/$lado.txt" | mediana)" \
        "$(cut -d' ' -f2 "$TRABALHO/$lado.txt" | mediana)" \
        "$(cut -d' ' -f3 "$TRABALHO/$lado.txt" | mediana | awk '{print $1 / 1024}')"
done
l=$(cut -d' ' -f1 "$TRABALHO/linux.txt" | mediana)
w=$(cut -d' ' -f1 "$TRABALHO/wine.txt" | mediana)
p=$(cut -d' ' -f1 "$TRABALHO/partida.txt" | mediana)
awk -v l="$l" -v w="$w" -v p="$p" 'BEGIN {
    printf "Razão wine/Linux (relógio, medianas): %.2fx; sem a partida do wine: %.2fx\n", w / l, (w - p) / l }'
echo "Arquivos de críticas dos dois lados: $iguais"
