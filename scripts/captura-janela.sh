#!/usr/bin/env bash
# A janela vista como o usuário a usa, numa tela virtual (Xvfb): abre sobre uma cópia de
# exemplo/ sem vrt.dll, responde à pergunta da primeira vez, escolhe a planilha pelo Buscar,
# digita o mês, executa com Enter no Executar, abre o menu de contexto da grade, sai dela
# com Tab, exporta com Ctrl+E e executa de novo até a pergunta de sobrescrever, gravando a tela a cada passo.
# A janela roda sem o xdg-open no PATH, como num computador sem programa para a planilha:
# a exportação mostra a caixa de erro com o nome do arquivo.
# Uso: scripts/captura-janela.sh [PASTA_DAS_IMAGENS] [BUILD]
# (padrões build/captura-janela e build/normal). Precisa de xvfb-run, xdotool e imagemagick.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
imagens="$(realpath -m "${1:-$raiz/build/captura-janela}")"
build="${2:-build/normal}"
janela="$raiz/$build/app/orbe-validacao"

if [ -z "${ORBE_CAPTURA_NA_TELA:-}" ]; then
    for programa in xvfb-run xdotool import; do
        if ! command -v "$programa" >/dev/null; then
            echo "Falta $programa: apt-get install xvfb xauth xdotool imagemagick" >&2
            exit 1
        fi
    done
    [ -x "$janela" ] || { echo "A janela ainda não foi construída ($janela)." >&2; exit 1; }
    export ORBE_CAPTURA_NA_TELA=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$imagens" "$build"
fi

mkdir -p "$imagens"
rm -f "$imagens"/*.png
pasta="$(mktemp -d)"
temporaria="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$pasta" "$temporaria"' EXIT
cp "$raiz"/exemplo/* "$pasta"/
rm "$pasta/vrt.dll"  # a pergunta da primeira vez
planilha="$pasta/pesquisa_exemplo.xlsx"

foto() {
    sleep 1
    import -window root "$imagens/$1.png"
    echo "  $imagens/$1.png"
}
tecla() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
# Clique em coordenadas da área cliente da janela principal (o formulário desenhado).
clique() {
    local botao="$1" x="$2" y="$3"
    xdotool mousemove --window "$principal" "$x" "$y" click "$botao"
    sleep 0.5
}

echo "Abrindo a janela sobre $pasta"
TMPDIR="$temporaria" PATH=/nenhum "$janela" --pasta "$pasta" &
pid=$!
xdotool search --sync --onlyvisible --name "ORBE - Validação de Planilha de VRT" >/dev/null
foto 01-primeira-vez
xdotool type --delay 50 "sbgr"
tecla Return

principal="$(xdotool search --sync --onlyvisible --name "Ano 2020" | head -n 1)"
foto 02-inicio

clique 1 700 92  # Buscar
xdotool search --sync --onlyvisible --name "^Abrir$" >/dev/null
foto 03-abrir
xdotool type --delay 20 "$planilha"
tecla Return

clique 1 200 119  # Mês e Ano
tecla Home
xdotool type --delay 50 "032020"
tecla Tab Tab    # Buscar, Executar
tecla Return     # Enter no Executar
sleep 2
foto 04-execucao

clique 3 300 230  # o botão direito numa célula da grade
foto 05-menu
tecla Escape

tecla Tab  # sai da grade de uma vez, para o campo do arquivo
foto 06-tab-fora-da-grade

tecla ctrl+e  # vale na janela toda
sleep 1
foto 07-exportacao
tecla Return
ls "$temporaria"/Relatorio_*.xlsx 2>/dev/null | sed 's/^/  exportada: /' || echo "  nenhuma planilha exportada em $temporaria"


clique 1 350 159  # Executar de novo: o arquivo de críticas já existe
foto 08-sobrescrever
tecla Escape

kill "$pid"
wait "$pid" 2>/dev/null || true
