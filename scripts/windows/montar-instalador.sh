#!/usr/bin/env bash
# O instalador NSIS (scripts/windows/instalador.nsi) de uma pasta com o conteúdo do pacote: as
# macros de instalar, de conferir e de apagar, arquivo a arquivo, o logotipo da página final e o
# makensis. O make windows o faz do pacote inteiro; o CI, sem o Qt, de um com orbe-validar.exe
# e as listas, para testar o instalador com o programa aberto.
# Uso: montar-instalador.sh PASTA_CONTEUDO ICONE.ico SAIDA.exe
set -euo pipefail
source "$(dirname "$0")/comum.sh"
conteudo="$(cd "${1:?Uso: $0 PASTA_CONTEUDO ICONE.ico SAIDA.exe}" && pwd)"
icone="$(realpath -m "${2:?falta o ícone}")"
saida="$(realpath -m "${3:?falta a saída}")"
versao="$(sed -n 's/^project(orbe_validador VERSION \([0-9.]*\).*/\1/p' "$RAIZ_PROJETO/CMakeLists.txt")"
temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT

# As macros de instalar e de apagar, arquivo a arquivo. As listas ao lado do programa são as
# do pacote, gravadas sempre (as do usuário ficam na pasta de dados dele); o manifesto delas vai
# só no instalador, por último: com ele o programa se sabe instalado.
nsh="$temporaria/arquivos.nsh"
{
    echo '!macro ARQUIVOS_INSTALAR'
    (cd "$conteudo" && find . -type d | sort) | while read -r pasta; do
        pasta="${pasta#./}"; pasta="${pasta#.}"
        echo "    SetOutPath \"\$INSTDIR${pasta:+\\${pasta//\//\\}}\""
        (cd "$conteudo/${pasta:-.}" && find . -maxdepth 1 -type f | sort) | while read -r arq; do
            arq="${arq#./}"
            echo "    File \"$conteudo/${pasta:+$pasta/}$arq\""
        done
    done
    echo '    SetOutPath "$INSTDIR"'
    echo "    File \"$RAIZ_PROJETO/exemplo/listas-do-pacote.txt\""
    echo '!macroend'
    # Cada arquivo que a instalação regravaria tem de estar livre antes de o primeiro ser copiado.
    echo '!macro ARQUIVOS_CONFERIR'
    (cd "$conteudo" && find . -type f | sort) | while read -r arq; do
        arq="${arq#./}"
        echo "    !insertmacro CONFERIR_LIVRE \"\$INSTDIR\\${arq//\//\\}\""
    done
    echo '    !insertmacro CONFERIR_LIVRE "$INSTDIR\listas-do-pacote.txt"'
    echo '!macroend'
    echo '!macro ARQUIVOS_APAGAR'
    (cd "$conteudo" && find . -type f | sort) | while read -r arq; do
        arq="${arq#./}"
        echo "    Delete \"\$INSTDIR\\${arq//\//\\}\""
    done
    echo '    Delete "$INSTDIR\listas-do-pacote.txt"'
    (cd "$conteudo" && find . -mindepth 1 -type d | sort -r) | while read -r pasta; do
        pasta="${pasta#./}"
        echo "    RMDir \"\$INSTDIR\\${pasta//\//\\}\""
    done
    echo '!macroend'
} > "$nsh"
[ -s "$icone" ] || { avisar "Falta o ícone $icone (cmake/windows/gerar-icone.sh, na construção)."; exit 1; }

# O logotipo na página final do instalador e do desinstalador (BMP de 164 x 314, fundo branco).
convert "$RAIZ_PROJETO/app/recursos/orbe.jpg" -background white -gravity north -splice 0x40 \
    -extent 164x314 "BMP3:$temporaria/figura.bmp"

makensis -V2 -INPUTCHARSET UTF8 -DVERSAO="$versao" -DARQUIVOS="$nsh" -DICONE="$icone" \
    -DFIGURA="$temporaria/figura.bmp" -DPUBLICADOR="ORBE" \
    -DSAIDA="$saida" \
    "$RAIZ_PROJETO/scripts/windows/instalador.nsi" >&2
