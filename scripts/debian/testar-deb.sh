#!/usr/bin/env bash
# Confere o pacote Debian num Debian 12 mínimo (debootstrap, guardado em build/deb/chroot):
# o apt instala o .deb e as suas dependências; um usuário comum valida a planilha de exemplo com
# orbe-validar (a pasta por usuário é criada e semeada com as listas de /usr/share/orbe-validador)
# e a janela abre (plataforma offscreen), executa e grava a sua imagem; o root valida também, na
# pasta de dados dele e não em /usr/bin; depois o pacote sai, sem deixar nada em /usr.
# Uso (como root): testar-deb.sh PACOTE.deb [PASTA_CHROOT]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
deb="$(realpath "${1:?Uso: $0 PACOTE.deb [PASTA_CHROOT]}")"
chroot_dir="${2:-$raiz/build/deb/chroot}"
source "$raiz/scripts/windows/comum.sh"
[ "$(id -u)" -eq 0 ] || { echo "Rode como root (debootstrap e chroot)." >&2; exit 1; }
instalar_pacotes debootstrap

if [ ! -f "$chroot_dir/.pronto" ]; then
    rm -rf "$chroot_dir"
    avisar "debootstrap do Debian 12 mínimo em $chroot_dir"
    debootstrap --variant=minbase bookworm "$chroot_dir" http://deb.debian.org/debian > "$chroot_dir.log" 2>&1 ||
        { tail -n 20 "$chroot_dir.log" >&2; exit 1; }
    touch "$chroot_dir/.pronto"
fi
mountpoint -q "$chroot_dir/proc" || mount -t proc proc "$chroot_dir/proc"
trap 'umount "$chroot_dir/proc" 2>/dev/null || true' EXIT
cp "$deb" "$chroot_dir/tmp/pacote.deb"
cp "$raiz/exemplo/pesquisa_exemplo.xlsx" "$chroot_dir/tmp/"

chroot "$chroot_dir" /bin/bash -euo pipefail <<'DENTRO'
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get update -qq
apt-get install -y -q --no-install-recommends /tmp/pacote.deb > /tmp/instalacao.log
echo "instalado: $(dpkg-query -W -f='${Package} ${Version}' orbe-validador)"
id pessoa >/dev/null 2>&1 || useradd -m pessoa
su pessoa -s /bin/bash -c '
    set -u
    rm -rf ~/.local/share/orbe-validador ~/p.xlsx ~/janela.png
    cp /tmp/pesquisa_exemplo.xlsx ~/p.xlsx
    codigo=0
    orbe-validar --mes 03/2020 --aeroporto SBGR ~/p.xlsx || codigo=$?
    [ "$codigo" = 1 ] || { echo "orbe-validar saiu com $codigo (esperado 1: com críticas)"; exit 1; }
    pasta=~/.local/share/orbe-validador
    for f in vrt.dll vrt1.dll vrt2.dll vrt3.dll vrt4.dll SBGR202003.vrt SBGRhvl032020.html; do
        [ -f "$pasta/$f" ] || { echo "falta $pasta/$f"; exit 1; }
    done
    echo "pasta por usuário: $(ls $pasta | tr "\n" " ")"
    rm "$pasta/SBGR202003.vrt"
    QT_QPA_PLATFORM=offscreen timeout 60 orbe-validacao --planilha ~/p.xlsx --mes 03/2020 \
        --captura ~/janela.png 2>/dev/null
    [ -s ~/janela.png ] || { echo "a janela não gravou a imagem"; exit 1; }
    echo "janela: imagem gravada"
'
# O root também usa a pasta de dados dele: nada se grava em /usr/bin, que ele poderia gravar.
rm -rf /root/.local/share/orbe-validador
cp /tmp/pesquisa_exemplo.xlsx /tmp/root.xlsx
codigo=0
orbe-validar --mes 03/2020 --aeroporto SBGR /tmp/root.xlsx 2> /tmp/root.err || codigo=$?
[ "$codigo" = 1 ] || { cat /tmp/root.err; echo "orbe-validar (root) saiu com $codigo (esperado 1)"; exit 1; }
grep -q "^aviso: Pasta do programa: /root/.local/share/orbe-validador " /tmp/root.err ||
    { cat /tmp/root.err; echo "orbe-validar (root) não disse a pasta em uso"; exit 1; }
[ -f /root/.local/share/orbe-validador/SBGR202003.vrt ] || { echo "root: falta o arquivo de críticas"; exit 1; }
[ -z "$(ls /usr/bin | grep -iE '\.(dll|vrt|html|jpg|csv)$')" ] || { echo "root gravou em /usr/bin"; exit 1; }
echo "root: pasta do programa /root/.local/share/orbe-validador"
apt-get remove -y -q orbe-validador > /dev/null
! command -v orbe-validar > /dev/null
[ ! -e /usr/share/orbe-validador ] || { echo "a remoção deixou /usr/share/orbe-validador"; exit 1; }
echo "removido"
DENTRO
cp "$chroot_dir/home/pessoa/janela.png" "$(dirname "$deb")/janela-debian.png"
avisar "Pacote conferido no Debian 12 mínimo; imagem da janela em $(dirname "$deb")/janela-debian.png"
