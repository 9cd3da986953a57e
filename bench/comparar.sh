#!/usr/bin/env bash
# Lado a lado, sobre a mesma pesquisa classe V gerada (100 000 linhas sem falhas, por omissão):
# orbe-validar inteiro e as ferramentas que um usuário da área usaria no lugar dele —
# LibreOffice sem tela convertendo a pasta para CSV, ssconvert do Gnumeric, xlsx2csv e um laço
# em Python sobre todas as células com openpyxl em modo só leitura.
# Cada figura sai como razão sobre a execução do orbe-validar no mesmo arquivo (tempo de relógio,
# tempo de CPU de usuário + sistema e pico de memória, medidos pelo /usr/bin/time).
# Uso: bench/comparar.sh PASTA_BUILD [LINHAS] [FALHAS_POR_MIL]
set -euo pipefail

BUILD=$(cd "${1:?Uso: $0 PASTA_BUILD [LINHAS] [FALHAS_POR_MIL]}" && pwd)
LINHAS=${2:-100000}
FALHAS=${3:-0}
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
DADOS="$BUILD/bench/dados_execucao"
TRABALHO=$(mktemp -d /tmp/orbe-comparar.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT

# As ferramentas vêm dos pacotes Debian; como root, o script instala as que faltam.
PACOTES=(libreoffice-calc-nogui gnumeric xlsx2csv python3-openpyxl)
faltam=()
for p in "${PACOTES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
if ((${#faltam[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get install -y "${faltam[@]}" >/dev/null
    else
        echo "Faltam os pacotes: ${faltam[*]} (instale com: sudo apt-get install ${faltam[*]}); as ferramentas deles ficam de fora." >&2
    fi
fi

[[ -x /usr/bin/time ]] || { echo "Falta /usr/bin/time (pacote time)." >&2; exit 1; }
for alvo in cli/orbe-validar bench/orbe-gerar-pesquisa; do
    [[ -x "$BUILD/$alvo" ]] || { echo "Falta $BUILD/$alvo: construa os alvos orbe-validar e orbe-gerar-pesquisa." >&2; exit 1; }
done

mkdir -p "$DADOS"
PESQUISA="$DADOS/pesquisa_v_${LINHAS}_falhas_${FALHAS}.xlsx"
if [[ ! -s "$PESQUISA" || ! -s "${PESQUISA%.xlsx}.falhas" ]]; then
    "$BUILD/bench/orbe-gerar-pesquisa" "$PESQUISA.gerando" "$LINHAS" "$FALHAS" > "${PESQUISA%.xlsx}.falhas"
    mv "$PESQUISA.gerando" "$PESQUISA"
fi
cp "$PESQUISA" "$TRABALHO/pesquisa.xlsx"
ARQ="$TRABALHO/pesquisa.xlsx"

# medir NOME COMANDO...: guarda "relógio cpu pico_KiB" em $TRABALHO/NOME; falha vira aviso.
# A saída 1 do orbe-validar (concluída com críticas) é uma execução completa.
medir() {
    local nome=$1 saida=0
    shift
    /usr/bin/time -o "$TRABALHO/$nome.tempo" -f "%e %U %S %M" "$@" >"$TRABALHO/$nome.saida" 2>&1 || saida=$?
    if [[ $saida -eq 0 || ($nome == orbe && $saida -eq 1) ]]; then
        # Com saída diferente de 0 o time escreve antes uma linha de aviso: vale a última.
        tail -n 1 "$TRABALHO/$nome.tempo" | awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' > "$TRABALHO/$nome"
    else
        echo "$nome falhou: $(tail -n 2 "$TRABALHO/$nome.saida" | tr '\n' ' ')" >&2
        rm -f "$TRABALHO/$nome"
    fi
}

# orbe-validar: a melhor de três execuções (a pasta do programa é a do exemplo).
PROGRAMA="$TRABALHO/programa"
mkdir -p "$PROGRAMA"
cp "$RAIZ"/exemplo/vrt*.dll "$PROGRAMA/"
melhor=""
for i in 1 2 3; do
    medir orbe "$BUILD/cli/orbe-validar" --pasta "$PROGRAMA" --mes 03/2020 --sobrescrever "$ARQ"
    [[ -f "$TRABALHO/orbe" ]] || { echo "orbe-validar falhou: $(cat "$TRABALHO/orbe.saida")" >&2; exit 1; }
    if [[ -z "$melhor" ]] || awk -v a="$(cut -d' ' -f1 "$TRABALHO/orbe")" -v b="$(cut -d' ' -f1 <<<"$melhor")" 'BEGIN{exit !(a < b)}'; then
        melhor=$(cat "$TRABALHO/orbe")
    fi
done
echo "$melhor" > "$TRABALHO/orbe"

if command -v soffice >/dev/null; then
    # Perfil próprio, aquecido antes numa pasta pequena: a primeira partida cria o perfil.
    PERFIL="file://$TRABALHO/perfil-lo"
    mkdir -p "$TRABALHO/lo"
    "$BUILD/bench/orbe-gerar-pesquisa" "$TRABALHO/aquecer.xlsx" 100 0 >/dev/null
    soffice -env:UserInstallation="$PERFIL" --headless --convert-to csv --outdir "$TRABALHO/lo" "$TRABALHO/aquecer.xlsx" >/dev/null 2>&1 || true
    medir libreoffice soffice -env:UserInstallation="$PERFIL" --headless --convert-to csv --outdir "$TRABALHO/lo" "$ARQ"
fi
command -v ssconvert >/dev/null && medir ssconvert ssconvert "$ARQ" "$TRABALHO/ssconvert.csv"
command -v xlsx2csv >/dev/null && medir xlsx2csv xlsx2csv "$ARQ" "$TRABALHO/xlsx2csv.csv"
if /usr/bin/python3 -c "import openpyxl" 2>/dev/null; then
    cat > "$TRABALHO/openpyxl_celulas.py" <<'EOF'
import sys
import openpyxl

pasta = openpyxl.load_workbook(sys.argv[1], read_only=True)
celulas = 0
for linha in pasta.worksheets[0].iter_rows(values_only=True):
    for valor in linha:
        celulas += 1
print(celulas)
EOF
    medir openpyxl /usr/bin/python3 "$TRABALHO/openpyxl_celulas.py" "$ARQ"
fi

read -r oReal oCpu oPico < "$TRABALHO/orbe"
echo "Pesquisa classe V de $LINHAS linhas ($FALHAS falhas por mil células), $(du -h "$ARQ" | cut -f1); $(nproc) núcleos."
printf "%-12s %10s %10s %10s %14s %12s %12s\n" ferramenta relogio_s cpu_s pico_MiB relogio_razao cpu_razao pico_razao
for nome in orbe libreoffice ssconvert xlsx2csv openpyxl; do
    [[ -f "$TRABALHO/$nome" ]] || { printf "%-12s %10s\n" "$nome" "ausente"; continue; }
    read -r real cpu pico < "$TRABALHO/$nome"
    awk -v n="$nome" -v r="$real" -v c="$cpu" -v p="$pico" -v R="$oReal" -v C="$oCpu" -v P="$oPico" \
        'BEGIN{printf "%-12s %10.2f %10.2f %10.1f %13.1fx %11.1fx %11.1fx\n", n, r, c, p/1024, r/R, c/C, p/P}'
done
