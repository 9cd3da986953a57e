# Funções comuns dos scripts de construção para Windows (lido com "source").
# Saída informativa vai para stderr: a saída padrão fica só para o caminho do prefixo.

shopt -s inherit_errexit
RAIZ_PROJETO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TOOLCHAIN_MINGW="$RAIZ_PROJETO/cmake/mingw-w64.cmake"
ORBE_CACHE="${ORBE_CACHE:-$HOME/.cache/orbe-windows}"
FONTES="$ORBE_CACHE/fontes"
JOBS_DEPENDENCIAS="${JOBS_DEPENDENCIAS:-4}"

avisar() { echo "[windows] $*" >&2; }

# Resumo dos arquivos que definem o prefixo: muda um deles, o prefixo é outro.
resumo_de() { cat "$@" | sha256sum | cut -c1-12; }

# Pacotes Debian da compilação cruzada, só os que faltam.
instalar_pacotes() {
    local faltando=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltando+=("$p")
    done
    [ ${#faltando[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        avisar "Faltam pacotes. Rode como root: apt-get update && apt-get install -y ${faltando[*]}"
        return 1
    fi
    avisar "Instalando: ${faltando[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${faltando[@]}" >&2
}

# Entrada deb-src com as mesmas URIs e suítes da entrada deb do Debian, se ainda não houver.
# Fica de fora a suíte de segurança: os .dsc dela não baixam deste espelho.
garantir_deb_src() {
    local destino=/etc/apt/sources.list.d/orbe-fontes.sources
    if [ ! -f "$destino" ] && grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local origem=/etc/apt/sources.list.d/debian.sources novo
    if [ -f "$origem" ]; then
        novo="$(awk -v RS= -v ORS='\n\n' '/Types:[^\n]*deb/ && !/debian-security/' "$origem" |
            sed -e 's/^Types:.*/Types: deb-src/')"
    elif [ -f /etc/apt/sources.list ]; then
        novo="$(grep -E '^deb .*debian' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /')"
        destino=/etc/apt/sources.list.d/orbe-fontes.list
    fi
    if [ -z "${novo:-}" ]; then
        avisar "Nenhuma fonte do Debian encontrada para acrescentar deb-src."
        return 1
    fi
    [ -f "$destino" ] && [ "$(cat "$destino")" = "$novo" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        avisar "Falta a entrada deb-src do apt; rode este script como root."
        return 1
    fi
    printf '%s\n' "$novo" > "$destino"
    avisar "Entrada deb-src do Debian em $destino; atualizando o apt."
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
}

# Baixa e desempacota o pacote-fonte NOME em $FONTES/NOME (uma vez); imprime a pasta.
fonte_debian() {
    local nome="$1" pasta="$FONTES/$1"
    if [ ! -f "$pasta/.pronta" ]; then
        rm -rf "$pasta"
        mkdir -p "$pasta/baixado"
        (cd "$pasta/baixado" && apt-get source --download-only -q "$nome" >&2)
        local dsc
        dsc="$(ls "$pasta"/baixado/*.dsc | head -n1)"
        (cd "$pasta" && dpkg-source --no-check -x "$dsc" arvore >&2)
        touch "$pasta/.pronta"
    fi
    echo "$pasta/arvore"
}

# Mede o tempo de uma etapa e anota no registro do prefixo.
medir() {
    local nome="$1" registro="$2"; shift 2
    local inicio=$SECONDS
    "$@"
    local gasto=$((SECONDS - inicio))
    avisar "$nome: ${gasto}s"
    echo "$nome ${gasto}s" >> "$registro"
}

# Configura, compila e instala um projeto CMake para o alvo mingw.
cmake_mingw() {
    local fonte="$1" construcao="$2" prefixo="$3"; shift 3
    cmake -G Ninja -Wno-dev -S "$fonte" -B "$construcao" \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_MINGW" \
        -DORBE_PREFIXO_WINDOWS="$prefixo" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefixo" \
        "$@" >&2
    cmake --build "$construcao" -j "$JOBS_DEPENDENCIAS" >&2
    cmake --install "$construcao" >&2
}

# Um caminho do Linux como o wine o vê (a unidade Z: é a raiz), sem subir um processo do wine
# para cada um como o winepath: cada partida do wine é tempo e uma chance de falha ao sair.
caminho_wine() {
    local absoluto z
    z=$(readlink "${WINEPREFIX:-$HOME/.wine}/dosdevices/z:" || true)
    if [ "$z" != / ]; then
        avisar "No prefixo do wine a unidade Z: não é a raiz (${z:-ausente}); caminho de $1 desconhecido."
        return 1
    fi
    absoluto=$(realpath -m "$1")
    printf 'Z:%s\n' "${absoluto//\//\\}"
}

# falha_do_wine CODIGO SAIDA ERROS: verdadeiro quando o processo do wine falhou fora do programa,
# que nem chegou a rodar ou já tinha terminado (vale tentar de novo):
#   - a falha do carregador do Linux ao fim do processo do wine ("Inconsistency detected by
#     ld.so: dl-fini.c ...", código 127), que aparece às vezes em máquinas carregadas;
#   - um código de erro sem nenhuma saída: os testes do gtest e o orbe-validar sempre escrevem
#     algo, então foi o wine que não subiu o programa (com WINEDEBUG=-all ele não diz por quê).
falha_do_wine() {
    local codigo=$1 saida=$2 erros=$3
    { [ "$codigo" -eq 127 ] && grep -q 'Inconsistency detected by ld\.so' "$erros"; } ||
        { [ "$codigo" -ne 0 ] && [ ! -s "$saida" ] && [ ! -s "$erros" ]; }
}

# tentar_wine SAIDA ERROS REFAZER ARGS...: wine ARGS, com a saída e os erros nos arquivos dados;
# de novo (até três vezes) só quando falha_do_wine, rodando antes o comando REFAZER (vazio:
# nenhum) para desfazer o que a tentativa deixou. Devolve o código do wine.
tentar_wine() {
    local saida=$1 erros=$2 refazer=$3
    shift 3
    local tentativa codigo
    for tentativa in 1 2 3; do
        codigo=0
        wine "$@" >"$saida" 2>"$erros" || codigo=$?
        if ! falha_do_wine "$codigo" "$saida" "$erros"; then
            return "$codigo"
        fi
        [ "$tentativa" -eq 3 ] && break
        avisar "o wine falhou fora do programa (código $codigo); tentativa $((tentativa + 1)): $*"
        [ -z "$refazer" ] || "$refazer"
    done
    [ -s "$saida" ] || [ -s "$erros" ] || avisar "o wine saiu com o código $codigo sem nenhuma saída: $*"
    return "$codigo"
}

# Prefixo do wine próprio do projeto (64 bits), criado na primeira vez.
WINE_PREFIXO="${WINEPREFIX:-$ORBE_CACHE/wine}"
preparar_wine() {
    export WINEPREFIX="$WINE_PREFIXO" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
    # Sem o diálogo do Mono/Gecko na primeira partida: o programa não precisa deles.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        avisar "Criando o prefixo do wine em $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >&2 2>/dev/null || wine wineboot -i >&2
        wineserver -w
    fi
}
