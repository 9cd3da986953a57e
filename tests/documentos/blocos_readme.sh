#!/bin/bash
# Os blocos de comandos do README (cercas ```sh), colados em ordem numa cópia nova do projeto,
# como um usuário faria depois de `make run`; tudo duas vezes, porque colar de novo não pode
# mudar o resultado (um `cp -r` para uma pasta que já existe aninha a cópia).
# Uso: blocos_readme.sh RAIZ_DO_PROJETO PASTA_DE_BUILD
# Os comandos `make` e `sudo` ficam de fora: construir e instalar são o próprio `make test`,
# a CI e o `make testar-deb`. Outro bloco de código precisa da cerca ```text: um bloco sem
# tipo é recusado, para nenhum comando novo escapar da conferência.
set -u -o pipefail
raiz=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
readme="$raiz/README.md"

falhar() { echo "FALHA: $*" >&2; exit 1; }

trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
copia="$trabalho/clone"
mkdir -p "$copia"
# Só o que um clone traz: nada que sobrou na árvore de quem roda o teste (um exemplo-copia).
if git -C "$raiz" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$raiz" && git ls-files -z --cached | xargs -0 cp --parents -t "$copia" 2>/dev/null)
else
    (cd "$raiz" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$copia" -xf -
fi
[ -f "$copia/README.md" ] || falhar "a cópia do projeto não tem o README"
mkdir -p "$copia/build"
ln -s "$build" "$copia/build/normal"

# Um comando por linha; a barra invertida no fim junta a linha seguinte.
comandos="$trabalho/comandos"
awk -v arquivo="$readme" '
    /^```/ {
        if (!dentro) {
            tipo = substr($0, 4)
            if (tipo == "") { printf "%s:%d: bloco de código sem tipo (sh ou text)\n", arquivo, NR > "/dev/stderr"; ruim = 1 }
            dentro = 1; comando = ""
        } else { dentro = 0 }
        next
    }
    dentro && tipo == "sh" {
        linha = $0
        if (linha ~ /\\$/) { comando = comando substr(linha, 1, length(linha) - 1); next }
        comando = comando linha
        if (comando !~ /^[[:space:]]*$/) print comando
        comando = ""
    }
    END { exit ruim }
' "$readme" > "$comandos" || falhar "o README tem bloco de código sem tipo"

# Sem tela e com uma pasta de usuário só do teste: nada abre, nada sai da cópia.
export HOME="$trabalho/casa" XDG_DATA_HOME="$trabalho/casa/dados"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY

rodados=0
rodar_todos() {
    local rodada=$1 comando codigo programa
    while IFS= read -r comando; do
        programa=${comando%% *}
        case "$programa" in make|sudo) continue ;; esac
        (cd "$copia" && bash -c "$comando") </dev/null >"$trabalho/saida" 2>"$trabalho/erros"
        codigo=$?
        # A validação do exemplo conclui com críticas: 1 é o resultado esperado dela, não falha.
        if [ "$codigo" -ne 0 ] && ! { [ "$codigo" -eq 1 ] && [[ "$programa" == *orbe-validar ]]; }; then
            cat "$trabalho/saida" "$trabalho/erros" >&2
            falhar "rodada $rodada: \"$comando\" saiu com $codigo"
        fi
        rodados=$((rodados + 1))
    done < "$comandos"
}

# O que os comandos deixam (os nomes), sem os arquivos do próprio clone.
retrato() {
    (cd "$copia" && find . -path ./build -prune -o -path ./.git -prune -o -type f -printf '%p\n' | sort)
}
antes=$(retrato)
rodar_todos 1
primeira=$(retrato)
rodar_todos 2
segunda=$(retrato)
[ "$rodados" -ge 4 ] || falhar "só $rodados comandos rodados: o README perdeu os blocos sh?"
[ "$primeira" != "$antes" ] || falhar "os comandos não deixaram arquivo nenhum na cópia"
if [ "$primeira" != "$segunda" ]; then
    diff <(echo "$primeira") <(echo "$segunda") >&2
    falhar "colar os blocos de novo deixou outros arquivos"
fi
echo "$rodados comandos do README rodados, duas vezes, numa cópia do projeto"
