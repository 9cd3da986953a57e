#!/usr/bin/env bash
# Confere o pacote Debian num Debian 12 mínimo (debootstrap, guardado em build/deb/chroot):
# o apt instala o .deb e só as suas dependências (sem os recomendados); um usuário comum valida a
# planilha de exemplo que o pacote traz com orbe-validar (a pasta por usuário é criada e semeada
# com as listas de /usr/share/orbe-validador), confere o código da planilha sem críticas, e a
# janela abre (plataforma offscreen), executa e grava a sua imagem, que tem de ser a mesma da
# janela do mesmo programa nesta máquina (as mesmas fontes: a do pacote não pode cair numa
# fonte larga que faz os rótulos invadirem os campos); o root valida também, na pasta de dados
# dele e não em /usr/bin; depois o pacote sai, sem deixar nada em /usr.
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
# A planilha no mesmo caminho dos dois lados: o campo do arquivo aparece na imagem.
captura=/tmp/orbe-captura-deb
rm -rf "$chroot_dir$captura"

chroot "$chroot_dir" /bin/bash -euo pipefail <<'DENTRO'
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get update -qq
apt-get install -y -q --no-install-recommends /tmp/pacote.deb > /tmp/instalacao.log
echo "instalado: $(dpkg-query -W -f='${Package} ${Version}' orbe-validador)"
id pessoa >/dev/null 2>&1 || useradd -m pessoa
su pessoa -s /bin/bash -c '
    set -u
    exemplo=/usr/share/orbe-validador/exemplo
    rm -rf ~/.local/share/orbe-validador ~/p.xlsx ~/janela.png
    cp "$exemplo/pesquisa_exemplo.xlsx" ~/p.xlsx
    codigo=0
    orbe-validar --mes 03/2020 --aeroporto SBGR ~/p.xlsx || codigo=$?
    [ "$codigo" = 1 ] || { echo "orbe-validar saiu com $codigo (esperado 1: com críticas)"; exit 1; }
    pasta=~/.local/share/orbe-validador
    for f in vrt.dll vrt1.dll vrt2.dll vrt3.dll vrt4.dll SBGR202003.vrt SBGRhvl032020.html; do
        [ -f "$pasta/$f" ] || { echo "falta $pasta/$f"; exit 1; }
    done
    echo "pasta por usuário: $(ls $pasta | tr "\n" " ")"
    # A planilha sem críticas do pacote (copiada: a de /usr/share não pode ser gravada, e a
    # validação a daria por aberta): o código da saída, e --conferir com ele no nome.
    cp "$exemplo/pesquisa_sem_criticas.xlsx" ~/sem.xlsx
    saida=$(orbe-validar --mes 03/2020 --sobrescrever ~/sem.xlsx)
    codigo=$(sed -n "s/^Código de validação: //p" <<<"$saida")
    [ -n "$codigo" ] || { echo "sem o código de validação na saída: $saida"; exit 1; }
    mv ~/sem.xlsx ~/"SBGR_032020_$codigo.xlsx"
    orbe-validar --conferir ~/"SBGR_032020_$codigo.xlsx"
    rm ~/"SBGR_032020_$codigo.xlsx" "$pasta/SBGR202003.vrt"
    # A janela mostra a pasta do programa: a mesma dos dois lados, com o código já gravado.
    mkdir -p /tmp/orbe-captura-deb/dados/orbe-validador
    printf "SBGR\r\n" > /tmp/orbe-captura-deb/dados/orbe-validador/vrt.dll
    cp ~/p.xlsx /tmp/orbe-captura-deb/p.xlsx
    XDG_DATA_HOME=/tmp/orbe-captura-deb/dados QT_QPA_PLATFORM=offscreen timeout 60 \
        orbe-validacao --planilha /tmp/orbe-captura-deb/p.xlsx --mes 03/2020 --captura ~/janela.png 2>/dev/null
    [ -s ~/janela.png ] || { echo "a janela não gravou a imagem"; exit 1; }
    echo "janela: imagem gravada"
'
echo "fonte da janela: $(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' fonts-liberation fonts-liberation2 2>/dev/null | awk '$1 == "ii" { print $2, $3 }')"
# O root também usa a pasta de dados dele: nada se grava em /usr/bin, que ele poderia gravar.
rm -rf /root/.local/share/orbe-validador
cp /usr/share/orbe-validador/exemplo/pesquisa_exemplo.xlsx /tmp/root.xlsx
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
# As dependências saem também: a próxima conferência começa do Debian mínimo de novo, sem uma
# fonte que ficou de uma vez anterior.
apt-get autoremove --purge -y -q > /dev/null
DENTRO
imagem="$(dirname "$deb")/janela-debian.png"
cp "$chroot_dir/home/pessoa/janela.png" "$imagem"

# A mesma janela, pelo programa do pacote, aqui fora (as fontes do make build): as duas imagens
# têm de coincidir, a menos do serrilhado de alguns pixels.
instalar_pacotes imagemagick dpkg-dev
fora="$(mktemp -d)"
trap 'umount "$chroot_dir/proc" 2>/dev/null || true; rm -rf "$fora" "$captura"' EXIT
dpkg-deb -x "$deb" "$fora/raiz"
rm -rf "$captura" && mkdir -p "$captura/dados/orbe-validador"
printf 'SBGR\r\n' > "$captura/dados/orbe-validador/vrt.dll"
cp "$raiz/exemplo/pesquisa_exemplo.xlsx" "$captura/p.xlsx"
XDG_DATA_HOME="$captura/dados" QT_QPA_PLATFORM=offscreen timeout 60 "$fora/raiz/usr/bin/orbe-validacao" \
    --planilha "$captura/p.xlsx" --mes 03/2020 --captura "$fora/referencia.png" 2>/dev/null
cp "$fora/referencia.png" "$(dirname "$deb")/janela-referencia.png"
diferentes="$(compare -metric AE -fuzz 10% "$imagem" "$fora/referencia.png" null: 2>&1 || true)"
total="$(identify -format '%[fx:w*h]' "$imagem")"
avisar "imagem da janela no Debian mínimo: $diferentes de $total pixels diferentes da referência"
# Uma fonte trocada muda milhares de pixels (cada rótulo e cada célula da grade).
[[ "$diferentes" =~ ^[0-9]+$ ]] && [ "$diferentes" -le $((total / 1000)) ] ||
    { echo "A janela do pacote não tem a aparência da referência ($imagem, janela-referencia.png)." >&2; exit 1; }
avisar "Pacote conferido no Debian 12 mínimo; imagem da janela em $imagem"
