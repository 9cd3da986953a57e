#!/usr/bin/env bash
# Confere o pacote sob o wine: o .zip portátil desempacotado roda e grava ao lado do executável;
# o instalador, em silêncio: instala por cima de uma instalação antiga (os arquivos do usuário
# da pasta de instalação passam para a pasta de dados dele), roda o orbe-validar.exe instalado na
# planilha de exemplo (grava na pasta de dados e diz qual), reinstala por cima (a lista editada
# pelo usuário fica), desinstala (os programas, as listas do pacote, o atalho e a chave de
# desinstalação somem; a pasta de dados do usuário fica). Com o programa de apoio, também
# testar-instalador-aberto.sh (instalar e desinstalar com o programa aberto).
# Uso: testar-instalador.sh PASTA_DO_PACOTE [SEGURAR_MARCA.exe]
set -euo pipefail
source "$(dirname "$0")/comum.sh"
pacote="$(cd "${1:?Uso: $0 PASTA_DO_PACOTE [SEGURAR_MARCA.exe]}" && pwd)"
segurar="${2:-}"
instalador="$(ls "$pacote"/orbe-validador-*-instalador-x64.exe)"
zip="$(ls "$pacote"/orbe-validador-*-windows-x64.zip)"
preparar_wine

usuario="$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')"
perfil="$WINEPREFIX/drive_c/users/$usuario"
pasta="$perfil/AppData/Local/Programs/ORBE Validador"
dados="$perfil/AppData/Local/OrbeValidador"
atalho="$perfil/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ORBE Validação.lnk"
chave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrbeValidador'
falhas=0
conferir() {
    local descricao="$1"; shift
    if "$@"; then avisar "ok: $descricao"; else avisar "FALHOU: $descricao"; falhas=$((falhas + 1)); fi
}

# Como a 1.0 deixava a pasta de instalação: o código, uma lista editada e um arquivo de críticas.
rm -rf "$pasta" "$dados"
mkdir -p "$pasta"
printf 'SBGR\r\n' > "$pasta/vrt.dll"
{ cat "$RAIZ_PROJETO/exemplo/vrt1.dll"; printf 'XXX Lista antiga editada\r\n'; } > "$pasta/vrt1.dll"
cp "$RAIZ_PROJETO/exemplo/vrt2.dll" "$pasta/"
printf 'antigo\r\n' > "$pasta/SBGR201912.vrt"
wine "$instalador" /S
wineserver -w
conferir "programas instalados em %LOCALAPPDATA%\\Programs" test -f "$pasta/orbe-validacao.exe" -a -f "$pasta/platforms/qwindows.dll"
conferir "arquivos da instalação antiga na pasta de dados" test -f "$dados/vrt.dll" -a -f "$dados/SBGR201912.vrt" -a ! -e "$pasta/vrt.dll" -a ! -e "$pasta/SBGR201912.vrt"
conferir "lista antiga editada na pasta de dados; a do pacote na instalação" bash -c "grep -q 'XXX Lista antiga editada' '$dados/vrt1.dll' && cmp -s '$RAIZ_PROJETO/exemplo/vrt1.dll' '$pasta/vrt1.dll'"
conferir "manifesto das listas na instalação" test -f "$pasta/listas-do-pacote.txt"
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
conferir "relatório na pasta de dados do usuário" test -f "$dados/SBGRhvl032020.html" -a ! -e "$pasta/SBGRhvl032020.html"
conferir "orbe-validar.exe instalado diz a pasta em uso" grep -q 'aviso: Pasta do programa: .*OrbeValidador' "$temporaria/saida.txt"
conferir "a lista que faltava veio do pacote" cmp -s "$RAIZ_PROJETO/exemplo/vrt4.dll" "$dados/vrt4.dll"

echo "XXX Lista editada" >> "$dados/vrt3.dll"
wine "$instalador" /S
wineserver -w
conferir "reinstalar não regrava a lista do usuário" grep -q 'XXX Lista editada' "$dados/vrt3.dll"

wine "$pasta/desinstalar.exe" /S
wineserver -w
sleep 2  # o desinstalador do NSIS roda uma cópia de si mesmo e volta antes dela terminar
conferir "desinstalação apaga os programas" test ! -e "$pasta/orbe-validacao.exe" -a ! -e "$pasta/platforms"
conferir "desinstalação apaga o atalho" test ! -e "$atalho"
conferir "desinstalação apaga a chave" bash -c "! wine reg query '$chave' >/dev/null 2>&1"
conferir "desinstalação apaga as listas do pacote" test ! -e "$pasta/vrt1.dll" -a ! -e "$pasta/listas-do-pacote.txt"
conferir "desinstalação deixa a pasta de dados do usuário" test -f "$dados/vrt.dll" -a -f "$dados/SBGR202003.vrt"
rm -rf "$pasta" "$dados"
if [ -n "$segurar" ]; then
    bash "$RAIZ_PROJETO/scripts/windows/testar-instalador-aberto.sh" "$instalador" "$segurar" || falhas=$((falhas + 1))
else
    avisar "sem o programa de apoio: instalar por cima de um programa aberto não foi conferido"
fi
[ "$falhas" -eq 0 ]
