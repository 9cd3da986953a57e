#!/usr/bin/env bash
# O instalador com o programa aberto, sob o wine: a janela (a marca dela, segurada pelo programa de
# apoio tests/windows/segurar_marca.cpp) ou um arquivo da instalação preso (um orbe-validar.exe
# rodando). Instalar em silêncio não muda nada e sai com 2; desinstalar não apaga nada; com tudo
# fechado a instalação passa. E a chave de desinstalação: publicador, tamanho e ícone.
# Serve ao pacote inteiro (testar-instalador.sh) e ao do CI, só com orbe-validar.exe e as listas.
# Uso: testar-instalador-aberto.sh INSTALADOR.exe SEGURAR_MARCA.exe
set -euo pipefail
source "$(dirname "$0")/comum.sh"
instalador="$(realpath "${1:?Uso: $0 INSTALADOR.exe SEGURAR_MARCA.exe}")"
segurar="$(realpath "${2:?falta o programa de apoio}")"
preparar_wine

usuario="$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')"
perfil="$WINEPREFIX/drive_c/users/$usuario"
pasta="$perfil/AppData/Local/Programs/ORBE Validador"
chave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrbeValidador'
falhas=0
conferir() {
    local descricao="$1"; shift
    if "$@"; then avisar "ok: $descricao"; else avisar "FALHOU: $descricao"; falhas=$((falhas + 1)); fi
}
temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT

rm -rf "$pasta"
codigo=0
wine "$instalador" /S || codigo=$?
conferir "instalação nova (saída 0, foi $codigo)" test "$codigo" = 0 -a -f "$pasta/orbe-validar.exe"

# Por cima de um programa aberto: a janela (a marca dela) ou um arquivo da instalação preso
# (um orbe-validar.exe rodando). Nada muda, nem a lista do pacote marcada, e /S sai com 2.
# segurando DESCRICAO ALVO OPCAO CODIGO COMANDO...: o comando com o alvo preso (OPCAO --sem-marca:
# sem a marca da janela); CODIGO é a saída esperada, ou "-" para não conferir.
segurando() {
    local descricao=$1 alvo=$2 opcao=$3 esperado=$4
    shift 4
    wine "$segurar" $opcao "$(caminho_wine "$alvo")" &
    local programa=$!
    sleep 3  # o programa de apoio de pé, com a marca e o arquivo
    local codigo=0
    wine "$@" || codigo=$?
    [ "$esperado" = - ] || conferir "$descricao: recusado (saída $esperado, foi $codigo)" test "$codigo" = "$esperado"
    conferir "$descricao: nada mudou" grep -q 'XXX Marca do teste' "$pasta/vrt2.dll"
    sleep 2  # a cópia do desinstalador termina depois de quem a chamou
    touch "$alvo.PARAR"
    wait "$programa" || true
    rm -f "$alvo.PARAR"
}
echo "XXX Marca do teste" >> "$pasta/vrt2.dll"
echo "qualquer" > "$temporaria/aberto.txt"
segurando "instalar com a janela aberta" "$temporaria/aberto.txt" "" 2 "$instalador" /S
segurando "instalar com orbe-validar.exe em uso" "$pasta/orbe-validar.exe" --sem-marca 2 "$instalador" /S
# O desinstalador do NSIS roda uma cópia de si mesmo e sai com 0 antes dela; a cópia é que
# recusa (o código dela não chega a quem chamou).
segurando "desinstalar com a janela aberta" "$temporaria/aberto.txt" "" - "$pasta/desinstalar.exe" /S
conferir "desinstalar com a janela aberta: os programas ficam" test -f "$pasta/orbe-validar.exe"
codigo=0
wine "$instalador" /S || codigo=$?
conferir "com tudo fechado a instalação passa (saída 0, foi $codigo)" test "$codigo" = 0
conferir "com tudo fechado a lista do pacote é regravada" cmp -s "$RAIZ_PROJETO/exemplo/vrt2.dll" "$pasta/vrt2.dll"
codigo=0
wine reg query "$chave" /v Publisher > "$temporaria/chave.txt" 2>&1 || codigo=$?
wine reg query "$chave" /v EstimatedSize >> "$temporaria/chave.txt" 2>&1 || codigo=$?
wine reg query "$chave" /v DisplayIcon >> "$temporaria/chave.txt" 2>&1 || codigo=$?
conferir "chave de desinstalação com o publicador, o tamanho e o ícone" \
    bash -c "[ $codigo = 0 ] && grep -q 'Publisher.*ORBE' '$temporaria/chave.txt' && grep -q 'EstimatedSize.*0x[1-9a-f]' '$temporaria/chave.txt' && grep -q 'DisplayIcon.*orbe-validacao.exe,0' '$temporaria/chave.txt'"

wine "$pasta/desinstalar.exe" /S
sleep 3  # a cópia do desinstalador (sem wineserver -w: o do CI é persistente)
rm -rf "$pasta"
[ "$falhas" -eq 0 ]
