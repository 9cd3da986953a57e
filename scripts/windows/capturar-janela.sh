#!/usr/bin/env bash
# make captura-windows: a janela de Windows (build/windows/pacote) sob wine num X virtual faz
# uma execução sobre uma cópia da pasta de exemplo e grava duas imagens em build/windows/captura:
#   tela.png   a tela inteira do X, como o wine a mostra (moldura do wine incluída);
#   janela.png a janela pintada pelo Qt (a opção de captura do próprio programa);
#   pergunta.png a segunda execução do mesmo mês, com a pergunta de sobrescrever na tela.
# Uso: capturar-janela.sh [PASTA_BUILD_WINDOWS]
set -euo pipefail
source "$(dirname "$0")/comum.sh"

build="$(cd "${1:-$RAIZ_PROJETO/build/windows}" && pwd)"
pacote="$build/pacote"
saida="$build/captura"
[ -x "$pacote/orbe-validacao.exe" ] || { avisar "Falta $pacote/orbe-validacao.exe: rode make windows."; exit 1; }
instalar_pacotes wine wine64 xvfb xauth imagemagick x11-apps openbox
preparar_wine

rm -rf "$saida"
mkdir -p "$saida/quadros"
# O programa roda de uma cópia do pacote, com a pasta do programa numa cópia do exemplo que já
# tem vrt.dll (sem a pergunta do código do aeroporto).
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
cp -a "$pacote" "$trabalho/programa"
mkdir -p "$trabalho/Pasta Ação"
cp "$RAIZ_PROJETO"/exemplo/* "$trabalho/Pasta Ação/"

cat > "$trabalho/capturar.sh" <<'INTERNO'
set -u
trabalho="$1" saida="$2"
source "$3/scripts/windows/comum.sh"  # caminho_wine
pasta="$(caminho_wine "$trabalho/Pasta Ação")"
# Um gerenciador de janelas, como numa área de trabalho: molduras e caixas de diálogo por cima.
openbox > "$saida/openbox.txt" 2>&1 &
gerenciador=$!
sleep 1
wine "$trabalho/programa/orbe-validacao.exe" --pasta "$pasta" \
    --planilha "$pasta\\pesquisa_exemplo.xlsx" --mes 03/2020 \
    --captura "$(caminho_wine "$saida/janela.png")" > "$saida/saida.txt" 2>&1 &
programa=$!
# A tela do X sem parar enquanto a janela vive (o xwd leva centésimos de segundo), num anel dos
# últimos quadros: a janela fecha 0,3 s depois de a execução acabar.
n=0
while kill -0 "$programa" 2>/dev/null && [ $n -lt 20000 ]; do
    xwd -root -silent -out "$saida/quadros/$((n % 40)).xwd" 2>/dev/null
    n=$((n + 1))
done
wait "$programa"
echo "$?" > "$saida/codigo.txt"

# De novo no mesmo mês: a pergunta de sobrescrever o arquivo de críticas (os botões são do Qt,
# traduzidos pelo qtbase_pt_BR). A caixa espera o usuário: a tela depois de 8 s, e fim.
wine "$trabalho/programa/orbe-validacao.exe" --pasta "$pasta" \
    --planilha "$pasta\\pesquisa_exemplo.xlsx" --mes 03/2020 \
    --captura "$(caminho_wine "$saida/nao-gravada.png")" > "$saida/saida-pergunta.txt" 2>&1 &
sleep "${ORBE_PERGUNTA_SEGUNDOS:-8}"
import -window root "$saida/pergunta.png"
wineserver -k
kill "$gerenciador" 2>/dev/null
wait
INTERNO
avisar "Janela sob wine num X virtual (1366x768)"
xvfb-run -a -s "-screen 0 1366x768x24" bash "$trabalho/capturar.sh" "$trabalho" "$saida" "$RAIZ_PROJETO"
wineserver -w || true

codigo="$(cat "$saida/codigo.txt")"
# O último quadro em que a janela aparece (depois dela, a tela vazia do X é toda preta).
ultimo_quadro() {
    local quadros="$1" destino="$2" quadro desvio
    while IFS= read -r quadro; do
        desvio="$(convert "xwd:$quadro" -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)"
        if awk -v d="$desvio" 'BEGIN {exit !(d > 0.01)}'; then
            convert "xwd:$quadro" "$destino"
            break
        fi
    done < <(find "$quadros" -name '*.xwd' -printf '%T@ %p\n' | sort -rn | cut -d' ' -f2-)
    [ -n "${ORBE_MANTER_QUADROS:-}" ] || rm -rf "$quadros"
}
ultimo_quadro "$saida/quadros" "$saida/tela.png"
avisar "Código de saída da janela: $codigo"
avisar "Imagens: $saida/tela.png, $saida/janela.png e $saida/pergunta.png"
ls "$trabalho/Pasta Ação" >&2
[ "$codigo" = 0 ] && [ -s "$saida/janela.png" ] && [ -s "$saida/tela.png" ] && [ -s "$saida/pergunta.png" ]
