#!/usr/bin/env bash
# Confere o pacote sob o wine: o .zip portátil desempacotado roda e grava ao lado do executável;
# o instalador, em silêncio: instala, roda o orbe-validar.exe instalado na
# planilha de exemplo, reinstala por cima (a lista editada pelo usuário fica), desinstala (os
# programas, o atalho e a chave de desinstalação somem; os arquivos do usuário ficam).
# Uso: testar-instalador.sh PASTA_DO_PACOTE
set -euo pipefail
source "$(dirname "$0")/comum.sh"
pacote="$(cd "${1:?Uso: $0 PASTA_DO_PACOTE}" && pwd)"
instalador="$(ls "$pacote"/orbe-validador-*-instalador-x64.exe)"
zip="$(ls "$pacote"/orbe-validador-*-windows-x64.zip)"
preparar_wine

usuario="$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')"
perfil="$WINEPREFIX/drive_c/users/$usuario"
pasta="$perfil/AppData/Local/Programs/ORBE Validador"
atalho="$perfil/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ORBE Validação.lnk"
chave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrbeValidador'
falhas=0
conferir() {
    local descricao="$1"; shift
    if "$@"; then avisar "ok: $descricao"; else avisar "FALHOU: $descricao"; falhas=$((falhas + 1)); fi
}

rm -rf "$pasta"
wine "$instalador" /S
wineserver -w
conferir "programas instalados em %LOCALAPPDATA%\\Programs" test -f "$pasta/orbe-validacao.exe" -a -f "$pasta/platforms/qwindows.dll"
conferir "atalho no menu Iniciar para a janela" bash -c "strings -el \"$atalho\" | grep -q 'ORBE Validador.orbe-validacao.exe'"
conferir "chave de desinstalação" bash -c "wine reg query '$chave' /v UninstallString >/dev/null 2>&1"

temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
cp "$RAIZ_PROJETO/exemplo/pesquisa_exemplo.xlsx" "$temporaria/"

(cd "$temporaria" && unzip -q "$zip")
portatil="$(ls -d "$temporaria"/orbe-validador-*-windows-x64)"
codigo=0
wine "$portatil/orbe-validar.exe" --mes 03/2020 --aeroporto SBGR "$(caminho_wine "$temporaria/pesquisa_exemplo.xlsx")" \
    > "$temporaria/saida.txt" 2>&1 || codigo=$?
conferir "orbe-validar.exe do .zip conclui com críticas (saída 1, foi $codigo)" test "$codigo" = 1
conferir "cópia portátil grava ao lado do executável" test -f "$portatil/SBGR202003.vrt" -a -f "$portatil/vrt.dll"
codigo=0
wine "$pasta/orbe-validar.exe" --mes 03/2020 --aeroporto SBGR "$(caminho_wine "$temporaria/pesquisa_exemplo.xlsx")" \
    > "$temporaria/saida.txt" 2>&1 || codigo=$?
conferir "orbe-validar.exe instalado conclui com críticas (saída 1, foi $codigo)" test "$codigo" = 1
conferir "relatório na pasta do programa (a da instalação)" test -f "$pasta/SBGRhvl032020.html"

echo "XXX Lista editada" >> "$pasta/vrt1.dll"
wine "$instalador" /S
wineserver -w
conferir "reinstalar não regrava a lista do usuário" grep -q 'XXX Lista editada' "$pasta/vrt1.dll"

wine "$pasta/desinstalar.exe" /S
wineserver -w
sleep 2  # o desinstalador do NSIS roda uma cópia de si mesmo e volta antes dela terminar
conferir "desinstalação apaga os programas" test ! -e "$pasta/orbe-validacao.exe" -a ! -e "$pasta/platforms"
conferir "desinstalação apaga o atalho" test ! -e "$atalho"
conferir "desinstalação apaga a chave" bash -c "! wine reg query '$chave' >/dev/null 2>&1"
conferir "desinstalação deixa os arquivos do usuário" test -f "$pasta/vrt.dll" -a -f "$pasta/SBGR202003.vrt"
rm -rf "$pasta"
[ "$falhas" -eq 0 ]
