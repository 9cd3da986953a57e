#!/usr/bin/env bash
# make deb: build Release para Linux e o pacote Debian em build/deb/: os programas em /usr/bin,
# as listas de referência e o manifesto delas em /usr/share/orbe-validador (a pasta por usuário,
# a do programa instalado para qualquer um, root também, é semeada daí), as planilhas de exemplo
# em /usr/share/orbe-validador/exemplo, atalho do menu, ícone e o arquivo de direitos autorais.
# Depends pelo dpkg-shlibdeps, mais os plugins de plataforma do Qt e a fonte que a janela procura
# primeiro (app/fonte_janela.cpp).
# Uso: construir-deb.sh [PASTA]   (JOBS núcleos)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
saida="${1:-$raiz/build/deb}"
mkdir -p "$saida"
saida="$(cd "$saida" && pwd)"
jobs="${JOBS:-4}"
compilacao="$saida/compilacao"
versao="$(sed -n 's/^project(orbe_validador VERSION \([0-9.]*\).*/\1/p' "$raiz/CMakeLists.txt")"
arquitetura="$(dpkg --print-architecture)"
pacote=orbe-validador
raiz_pacote="$saida/raiz"

bash "$raiz/scripts/instalar-dependencias.sh"
source "$raiz/scripts/windows/comum.sh"
instalar_pacotes dpkg-dev imagemagick

# Avisos não param o pacote (o -O3 do GCC 12 dá um -Wrestrict falso); make test usa -Werror.
cmake -G Ninja -Wno-dev -S "$raiz" -B "$compilacao" -DCMAKE_BUILD_TYPE=Release \
    -DORBE_WERROR=OFF -DORBE_BENCH=OFF -DORBE_JANELA=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$compilacao" -j "$jobs" --target orbe-validar orbe-validacao

rm -rf "$raiz_pacote"
install -d "$raiz_pacote/DEBIAN" "$raiz_pacote/usr/bin" "$raiz_pacote/usr/share/$pacote/exemplo" \
    "$raiz_pacote/usr/share/applications" "$raiz_pacote/usr/share/icons/hicolor/128x128/apps" \
    "$raiz_pacote/usr/share/doc/$pacote"
install -m 755 -s "$compilacao/cli/orbe-validar" "$compilacao/app/orbe-validacao" "$raiz_pacote/usr/bin/"
# As listas e o manifesto delas: onde ele está o programa se sabe instalado (a pasta do
# programa é a do usuário), e por ele uma lista que o usuário nunca mudou é trocada pela nova.
install -m 644 "$raiz"/exemplo/vrt{1,2,3,4}.dll "$raiz"/exemplo/listas-do-pacote.txt "$raiz_pacote/usr/share/$pacote/"
# Para experimentar sem um clone: uma planilha com críticas e uma sem nenhuma.
install -m 644 "$raiz"/exemplo/*.xlsx "$raiz_pacote/usr/share/$pacote/exemplo/"
install -m 644 "$raiz/scripts/debian/copyright" "$raiz_pacote/usr/share/doc/$pacote/copyright"
convert "$raiz/app/recursos/orbe.jpg" -background white -gravity center -extent 85x85 -resize 128x128 \
    "$raiz_pacote/usr/share/icons/hicolor/128x128/apps/orbe-validacao.png"
cat > "$raiz_pacote/usr/share/applications/orbe-validacao.desktop" <<'DESKTOP'
[Desktop Entry]
Type=Application
Name=ORBE Validação
GenericName=Validação de planilhas de pesquisa
Comment=Confere a planilha mensal da pesquisa de satisfação dos passageiros
Exec=orbe-validacao
Icon=orbe-validacao
Terminal=false
Categories=Office;
DESKTOP
gzip -9n < "$raiz/README.md" > "$raiz_pacote/usr/share/doc/$pacote/README.md.gz"

# Dependências das bibliotecas ligadas, como o debhelper faria.
temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
mkdir -p "$temporaria/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$pacote" "$pacote" > "$temporaria/debian/control"
depende="$(cd "$temporaria" && dpkg-shlibdeps -O "$raiz_pacote/usr/bin/orbe-validar" \
    "$raiz_pacote/usr/bin/orbe-validacao" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[ -n "$depende" ] || { echo "dpkg-shlibdeps não deu as dependências." >&2; exit 1; }
# O plugin xcb está em libqt6gui6; qt6-qpa-plugins é o resto das plataformas, que a
# instalação sem recomendados deixaria de fora. A Tahoma não existe no Debian: a primeira da
# lista da janela que existe é a Liberation Sans; sem ela fica a DejaVu Sans, larga demais, e
# os rótulos invadem os campos.
depende="$depende, qt6-qpa-plugins, fonts-liberation | fonts-liberation2"
tamanho="$(du -sk --exclude=DEBIAN "$raiz_pacote" | cut -f1)"

cat > "$raiz_pacote/DEBIAN/control" <<CONTROL
Package: $pacote
Version: $versao-1
Architecture: $arquitetura
Maintainer: Equipe ORBE <orbe-validador@localhost>
Installed-Size: $tamanho
Depends: $depende
Recommends: qt6-translations-l10n, xdg-utils
Section: misc
Priority: optional
Description: validação das planilhas da pesquisa de satisfação de passageiros
 Confere, antes do envio à agência, a planilha mensal da pesquisa de satisfação
 dos passageiros de um aeroporto (.xlsx, .xlsm, .xls, .ods): cabeçalho e campos
 com as regras da pesquisa, relatório de críticas em HTML, código de validação
 e cópias CSV de uma planilha sem erros.
 .
 Traz a janela (orbe-validacao) e a linha de comando (orbe-validar). A pasta do
 programa de cada usuário, root também, é \$XDG_DATA_HOME/orbe-validador, criada
 na primeira vez com as listas de referência de /usr/share/orbe-validador; numa
 versão nova, as listas que o usuário nunca mudou são trocadas pelas novas.
CONTROL

arquivo="$saida/${pacote}_${versao}-1_${arquitetura}.deb"
dpkg-deb --root-owner-group --build "$raiz_pacote" "$arquivo" >/dev/null
echo "Pacote: $arquivo"
